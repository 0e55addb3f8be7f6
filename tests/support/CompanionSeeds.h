#pragma once
// The companion fuzz target's seeds, read as the target reads them, so the
// tests that replay them name each seed's type the same way.

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/CompanionTypes.h"

namespace orvanta::testing {

struct CompanionSeed {
    std::string name;   // the file's, to tell which seed failed
    std::string bytes;  // a byte naming the type, then the wire text

    // An empty seed names no type.
    [[nodiscard]] bool namesType() const { return !bytes.empty(); }
    [[nodiscard]] std::size_t typeIndex() const {
        return static_cast<unsigned char>(bytes.front()) % CompanionTypes::size;
    }
    [[nodiscard]] std::string text() const { return bytes.substr(1); }
};

// Every seed, in file name order.
inline std::vector<CompanionSeed> companionSeeds() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ORVANTA_SOURCE_DIR) + "/tests/fuzz/corpus/CompanionJSON")) {
        paths.push_back(entry.path());
    }
    std::ranges::sort(paths);
    std::vector<CompanionSeed> seeds;
    for (const auto& path : paths) {
        std::ifstream file(path, std::ios::binary);
        seeds.push_back({path.filename().string(),
                         {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()}});
    }
    return seeds;
}

}  // namespace orvanta::testing
