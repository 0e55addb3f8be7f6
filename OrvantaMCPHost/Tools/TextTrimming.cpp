/*
 * Trims Unicode white space from both ends of UTF-8 text. It walks code points with ICU's UTF-8
 * macros, forward from the start and backward from the end, and asks ICU whether each has the
 * White_Space property.
 */
#include "OrvantaMCPHost/Tools/TextTrimming.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace orvanta {
namespace {

// Decodes the code point starting at `offset`; a malformed sequence decodes
// as a negative value, which is never white space.
UChar32 codePointAt(std::string_view text, int32_t& offset) {
    UChar32 codePoint = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset, static_cast<int32_t>(text.size()), codePoint);
    return codePoint;
}

UChar32 codePointBefore(std::string_view text, int32_t& offset) {
    UChar32 codePoint = 0;
    // U8_PREV steps `offset` back to the start of the sequence that ends there, and the start
    // bound 0 keeps it inside the text.
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, offset, codePoint);
    return codePoint;
}

}  // namespace

bool isWhiteSpaceOrLineBreak(char32_t codePoint) {
    return u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_WHITE_SPACE) != 0;
}

std::string trimmingWhiteSpace(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
        return std::string(text);  // beyond what ICU's offsets address; never a real argument
    }
    int32_t begin = 0;
    // For a space, then a two-byte no-break space, then x, begin moves to 1, then to 3, and stops
    // at x.
    while (begin < static_cast<int32_t>(text.size())) {
        int32_t next = begin;
        UChar32 codePoint = codePointAt(text, next);
        if (codePoint < 0 || !isWhiteSpaceOrLineBreak(static_cast<char32_t>(codePoint))) {
            break;
        }
        begin = next;
    }
    int32_t end = static_cast<int32_t>(text.size());
    // Stopping at begin means text that is all white space yields an empty string without a second
    // scan.
    while (end > begin) {
        int32_t previous = end;
        UChar32 codePoint = codePointBefore(text, previous);
        if (codePoint < 0 || !isWhiteSpaceOrLineBreak(static_cast<char32_t>(codePoint))) {
            break;
        }
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

}  // namespace orvanta
