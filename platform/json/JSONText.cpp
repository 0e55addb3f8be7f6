#include "platform/json/JSONText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace orvanta::platform {

using nlohmann::json;

namespace {

// How many bytes each byte takes in a JSON string: 1 as it is, 2 for the
// quote, the backslash and the controls with a short escape, 6 for the
// other controls (\u00XX).
constexpr std::array<std::uint8_t, 256> escapedLengths = [] {
    std::array<std::uint8_t, 256> lengths{};
    lengths.fill(1);
    for (std::size_t c = 0; c < 0x20; ++c) {
        lengths[c] = 6;
    }
    for (const unsigned char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) {
        lengths[c] = 2;
    }
    return lengths;
}();

// The same with "/" written as "\/".
constexpr std::array<std::uint8_t, 256> escapedLengthsWithSlash = [] {
    auto lengths = escapedLengths;
    lengths['/'] = 2;
    return lengths;
}();

// The letter after the backslash of a short escape.
char shortEscape(unsigned char c) {
    switch (c) {
        case '\b': return 'b';
        case '\f': return 'f';
        case '\n': return 'n';
        case '\r': return 'r';
        case '\t': return 't';
        default: return static_cast<char>(c);  // the quote and the backslash
    }
}

// Whether the eight bytes at `bytes` are all ASCII.
bool isASCIIBlock(const char* bytes) {
    std::uint64_t block = 0;
    std::memcpy(&block, bytes, sizeof block);
    return (block & 0x8080808080808080ull) == 0;
}

// Whether the text's brackets, outside strings, ever nest deeper than
// `maxDepth`. One cheap pass before the parser builds anything; on malformed
// text it may count more than the parser would reach, never less.
bool nestsDeeperThan(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (length > text.size()) {
        return 0;
    }
    for (std::size_t offset = 1; offset < length; ++offset) {
        const auto next = static_cast<unsigned char>(text[offset]);
        if (next < (offset == 1 ? low : 0x80) || next > (offset == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

bool isUTF8(std::string_view text) {
    std::size_t index = 0;
    while (index < text.size()) {
        // Most text is ASCII: skip it eight bytes at a time.
        if (index + 8 <= text.size() && isASCIIBlock(text.data() + index)) {
            index += 8;
            continue;
        }
        const std::size_t length = utf8SequenceLength(text.substr(index));
        if (length == 0) {
            return false;
        }
        index += length;
    }
    return true;
}

std::optional<json> parseJSON(std::string_view text, int maxDepth) {
    if (nestsDeeperThan(text, maxDepth)) {
        return std::nullopt;
    }
    json value = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::string writeJSON(const json& value) {
    return value.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

bool appendJSONString(std::string& out, std::string_view text, Slash slash) {
    if (!isUTF8(text)) {
        out += writeJSON(json(text));  // the writer's own replacement of what is not UTF-8
        return false;
    }
    // Sized first, then written through a pointer: appending escape by escape
    // cost several times more on texts full of quotes, such as a report.
    const auto& lengths = slash == Slash::escaped ? escapedLengthsWithSlash : escapedLengths;
    std::size_t length = 2;
    for (const char c : text) {
        length += lengths[static_cast<unsigned char>(c)];
    }
    const std::size_t start = out.size();
    out.resize(start + length);
    char* to = out.data() + start;
    *to++ = '"';
    // Runs of bytes that stay as they are are copied whole.
    const char* from = text.data();
    const char* const end = from + text.size();
    while (true) {
        const char* plain = from;
        while (plain != end && lengths[static_cast<unsigned char>(*plain)] == 1) {
            ++plain;
        }
        to = std::copy(from, plain, to);
        if (plain == end) {
            break;
        }
        const auto c = static_cast<unsigned char>(*plain);
        if (lengths[c] == 2) {
            *to++ = '\\';
            *to++ = shortEscape(c);
        } else {
            static constexpr char hex[] = "0123456789abcdef";
            to = std::copy_n("\\u00", 4, to);
            *to++ = hex[c >> 4];
            *to++ = hex[c & 0xF];
        }
        from = plain + 1;
    }
    *to = '"';
    return true;
}

void appendJSONNumber(std::string& out, double number) {
    const nlohmann::json value = jsonNumber(number);
    if (value.is_number_integer()) {
        char digits[24];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), value.get<std::int64_t>());
        out.append(digits, written.ptr);
    } else {
        out += value.dump();  // the tree writer's own shortest form of a double
    }
}

nlohmann::json jsonNumber(double number) {
    constexpr double exactIntegerLimit = 9007199254740992.0;  // 2^53
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < exactIntegerLimit) {
        return static_cast<std::int64_t>(number);
    }
    return number;
}

}  // namespace orvanta::platform
