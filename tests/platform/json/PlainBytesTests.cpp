// The word tests mark exactly the bytes a JSON string cannot hold as they
// are, whatever their neighbours: every pair of byte values, side by side,
// at every place in a word.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/json/PlainBytes.h"

namespace orvanta::platform::plainbytes {
namespace {

bool needsCare(unsigned char byte, bool escapedSlash) {
    return byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\' || (escapedSlash && byte == '/');
}

// The marks each byte of `word` should get.
std::uint64_t expectedMarks(const char (&bytes)[8], bool escapedSlash) {
    std::uint64_t marked = 0;
    for (int index = 0; index < 8; ++index) {
        if (needsCare(static_cast<unsigned char>(bytes[index]), escapedSlash)) {
            marked |= std::uint64_t{0x80} << (8 * index);
        }
    }
    return marked;
}

TEST(PlainBytes, MarksEveryPairOfBytesExactly) {
    int wrong = 0;
    for (int place = 0; place < 7; ++place) {
        for (int first = 0; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                char bytes[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
                bytes[place] = static_cast<char>(first);
                bytes[place + 1] = static_cast<char>(second);
                const std::uint64_t word = load(bytes);
                wrong += marks<false>(word) != expectedMarks(bytes, false);
                wrong += marks<true>(word) != expectedMarks(bytes, true);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PlainBytes, FindsTheFirstMarkAndThePlainPrefix) {
    struct Case {
        std::string text;
        std::size_t plain;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"abcdefgh", 8},
        {"abcdefgh\"", 8},
        {"a/b\\c", 3},
        {"abcdefghijklmnop\x01q", 16},
        {"\xc3\xa9t\xc3\xa9", 0},
        {"caf\xc3\xa9", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plainPrefixLength(c.text), c.plain);
    }
    char bytes[8] = {'a', 'b', 'c', 'd', 'e', '"', 'g', '\\'};
    EXPECT_EQ(firstMarked(marks<false>(load(bytes))), 5u);
    EXPECT_EQ(loadShort("ab", 2, 'z'), load("abzzzzzz"));
}

}  // namespace
}  // namespace orvanta::platform::plainbytes
