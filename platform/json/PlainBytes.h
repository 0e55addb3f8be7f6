#pragma once
// The bytes a JSON string holds as they are (printable ASCII other than the
// quote and the backslash, and "/" unless it is escaped), found eight at a
// time: the string writer and reader spend most of their time skipping them.
//
// A word's marks are the top bit of each byte that is not plain. The tests
// are carry-free (each byte's sum stays below 0x100), so every mark is exact.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvanta::platform::plainbytes {

inline constexpr std::uint64_t everyByte = 0x0101010101010101ull;
inline constexpr std::uint64_t topBits = 0x8080808080808080ull;
inline constexpr std::uint64_t lowBits = 0x7F7F7F7F7F7F7F7Full;

// Words hold bytes in text order from the lowest byte up, whatever the
// machine's order, so shifting right moves on through the text.
constexpr std::uint64_t inTextOrder(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        return word;
    } else {
        std::uint64_t reversed = 0;
        for (int byte = 0; byte < 8; ++byte, word >>= 8) {
            reversed = (reversed << 8) | (word & 0xFF);
        }
        return reversed;
    }
}

inline std::uint64_t load(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return inTextOrder(word);
}

// The first `size` bytes (fewer than eight), then copies of `filler`.
inline std::uint64_t loadShort(const char* bytes, std::size_t size, char filler) {
    char padded[8];
    std::memset(padded, filler, sizeof padded);
    std::memcpy(padded, bytes, size);
    return load(padded);
}

inline void store(char* bytes, std::uint64_t word) {
    word = inTextOrder(word);
    std::memcpy(bytes, &word, sizeof word);
}

// The top bit is set in each byte of `low` (a word with its top bits clear)
// that differs from `byte`; the other bits mean nothing.
constexpr std::uint64_t differsFrom(std::uint64_t low, unsigned char byte) {
    return ((low ^ (everyByte * byte)) + lowBits);
}

// Marks the controls, the quote, the backslash, every non-ASCII byte and,
// with `escapedSlash`, "/".
template <bool escapedSlash>
constexpr std::uint64_t marks(std::uint64_t word) {
    const std::uint64_t low = word & lowBits;
    std::uint64_t plain = (low + everyByte * (0x80 - 0x20)) & differsFrom(low, '"') & differsFrom(low, '\\');
    if constexpr (escapedSlash) {
        plain &= differsFrom(low, '/');
    }
    return (word | ~plain) & topBits;
}

// The index of the first marked byte; `marks` is not zero.
inline std::size_t firstMarked(std::uint64_t marks) { return static_cast<std::size_t>(std::countr_zero(marks)) / 8; }

inline bool isPlain(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
}

// How many bytes `text` starts with that a JSON string holds as they are
// ("/" counted as plain).
inline std::size_t plainPrefixLength(std::string_view text) {
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        if (const std::uint64_t found = marks<false>(load(text.data() + at)); found != 0) {
            return at + firstMarked(found);
        }
    }
    while (at < text.size() && isPlain(text[at])) {
        ++at;
    }
    return at;
}

}  // namespace orvanta::platform::plainbytes
