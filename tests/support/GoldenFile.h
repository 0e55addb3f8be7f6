#pragma once
// Compares a transcript with its checked-in copy byte for byte. Setting
// ORVANTA_WRITE_GOLDEN=1 rewrites the copy instead (only when an answer is
// meant to change; review the diff).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace orvanta::testing {

inline void expectGolden(const std::string& name, const std::string& transcript) {
    const std::string path = std::string(ORVANTA_FIXTURES_DIR) + "/golden/" + name;
    if (const char* write = std::getenv("ORVANTA_WRITE_GOLDEN"); write != nullptr && std::string(write) == "1") {
        std::ofstream(path, std::ios::binary) << transcript;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << "no golden file " << path;
    const std::string golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (golden == transcript) {
        return;
    }
    // Name the first line that differs rather than dumping both texts.
    std::istringstream expected(golden);
    std::istringstream actual(transcript);
    std::string expectedLine;
    std::string actualLine;
    for (int line = 1;; ++line) {
        const bool moreExpected = static_cast<bool>(std::getline(expected, expectedLine));
        const bool moreActual = static_cast<bool>(std::getline(actual, actualLine));
        if (!moreExpected && !moreActual) {
            break;
        }
        if (!moreExpected || !moreActual || expectedLine != actualLine) {
            ADD_FAILURE() << name << " differs at line " << line << "\n  golden: " << expectedLine
                          << "\n  now:    " << actualLine;
            return;
        }
    }
    ADD_FAILURE() << name << " differs (line endings)";
}

}  // namespace orvanta::testing
