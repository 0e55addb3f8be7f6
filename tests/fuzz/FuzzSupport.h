#pragma once
// What the fuzz targets share: a property check that stops the run with a
// crash the fuzzer records, a reader for the leading bytes that steer a
// target (split points, a type to decode) before the input proper, and a
// stream cut into pieces as a socket would deliver it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace orvanta::fuzz {

// A broken property is a finding like a crash: the fuzzer keeps the input.
inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size) {}

    // The next byte, 0 once the input is used up.
    std::uint8_t takeByte() {
        if (bytes_.empty()) {
            return 0;
        }
        const auto byte = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return byte;
    }

    // The next two bytes, little-endian.
    std::uint16_t takeShort() {
        const std::uint16_t low = takeByte();
        return static_cast<std::uint16_t>(low | (takeByte() << 8));
    }

    // Whatever has not been taken.
    [[nodiscard]] std::string_view rest() const { return bytes_; }

private:
    std::string_view bytes_;
};

// A connection's byte stream, whole and cut into pieces at points the input
// picks, so a decoder's result can be shown not to depend on the cuts.
struct CutStream {
    std::string_view whole;
    std::vector<std::string_view> pieces;
};

// Reads one byte n, then n two-byte cut offsets (n taken mod 16); the rest of
// the input is the stream.
inline CutStream takeCutStream(FuzzInput& input) {
    const std::size_t cutCount = input.takeByte() % 16;
    std::vector<std::size_t> cuts;
    for (std::size_t index = 0; index < cutCount; ++index) {
        cuts.push_back(input.takeShort());
    }
    CutStream stream{input.rest(), {}};
    for (auto& cut : cuts) {
        cut %= stream.whole.size() + 1;
    }
    std::sort(cuts.begin(), cuts.end());
    std::size_t start = 0;
    for (const auto cut : cuts) {
        stream.pieces.push_back(stream.whole.substr(start, cut - start));
        start = cut;
    }
    stream.pieces.push_back(stream.whole.substr(start));
    return stream;
}

}  // namespace orvanta::fuzz
