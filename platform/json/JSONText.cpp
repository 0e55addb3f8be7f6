#include "platform/json/JSONText.h"

#include "platform/json/JSONReader.h"
#include "platform/json/PlainBytes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace orvanta::platform {

using nlohmann::json;

namespace {

// How a byte below 0x60 that is not plain is written: the short escapes,
// the quote, the backslash and "/", and \u00XX for the other controls.
struct Escape {
    char text[8];  // stored whole, kept up to `length`
    std::uint8_t length;
};

constexpr std::array<Escape, 0x60> escapes = [] {
    std::array<Escape, 0x60> table{};
    constexpr char hex[] = "0123456789abcdef";
    for (std::size_t c = 0; c < 0x20; ++c) {
        table[c] = {{'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]}, 6};
    }
    const auto shortEscape = [&](unsigned char c, char letter) { table[c] = {{'\\', letter}, 2}; };
    shortEscape('\b', 'b');
    shortEscape('\f', 'f');
    shortEscape('\n', 'n');
    shortEscape('\r', 'r');
    shortEscape('\t', 't');
    shortEscape('"', '"');
    shortEscape('\\', '\\');
    shortEscape('/', '/');
    return table;
}();

// The text nlohmann's own writer makes of `value`, with the settings of writeJSON.
std::string nlohmannText(const json& value) {
    return value.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

// The writer stores whole words and keeps what it needs of them, so it
// writes past what it keeps: one step (a word of text, every byte of it
// escaped at worst) reaches at most this far past where it starts.
constexpr std::ptrdiff_t stepRoom = 64;

// Writes the word's `size` bytes, escaping the marked ones, up to the first
// byte that is not ASCII; returns how many it wrote.
template <bool escapedSlash>
std::size_t writeWord(char*& to, std::uint64_t word, std::size_t size) {
    plainbytes::store(to, word);
    std::size_t done = 0;
    for (std::uint64_t marks = plainbytes::marks<escapedSlash>(word); marks != 0; marks &= marks - 1) {
        const std::size_t at = plainbytes::firstMarked(marks);
        to += at - done;
        const std::uint64_t rest = word >> (8 * at);
        const auto c = static_cast<unsigned char>(rest);
        if (c >= 0x80) {
            return at;
        }
        const Escape& escape = escapes[c];
        std::memcpy(to, escape.text, sizeof escape.text);
        to += escape.length;
        plainbytes::store(to, rest >> 8);
        done = at + 1;
    }
    to += size - done;
    return size;
}

template <bool escapedSlash>
bool appendEscaped(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    // Room for the text with an escape in every few bytes; more is made
    // when that runs out. The string is cut back to what was written.
    out.resize(start + text.size() + text.size() / 4 + stepRoom + 2);
    char* to = out.data() + start;
    const char* limit = out.data() + out.size();
    *to++ = '"';
    const char* from = text.data();
    const char* const end = from + text.size();
    while (from != end) {
        if (limit - to < stepRoom) {
            const auto written = static_cast<std::size_t>(to - out.data());
            out.resize(written + 2 * static_cast<std::size_t>(end - from) + stepRoom + 1);
            to = out.data() + written;
            limit = out.data() + out.size();
        }
        const auto left = static_cast<std::size_t>(end - from);
        const std::size_t size = left >= 8 ? 8 : left;
        // The filler of a short word is plain, so it is never escaped.
        const std::uint64_t word = left >= 8 ? plainbytes::load(from) : plainbytes::loadShort(from, left, 'a');
        const std::size_t written = writeWord<escapedSlash>(to, word, size);
        from += written;
        if (written == size) {
            continue;
        }
        const std::size_t length = utf8SequenceLength({from, static_cast<std::size_t>(end - from)});
        if (length == 0) {
            out.resize(start);
            out += nlohmannText(json(text));  // its own replacement of what is not UTF-8
            return false;
        }
        std::memcpy(to, from, length);
        to += length;
        from += length;
    }
    *to++ = '"';
    out.resize(static_cast<std::size_t>(to - out.data()));
    return true;
}

// Whether the eight bytes at `bytes` are all ASCII.
bool isASCIIBlock(const char* bytes) { return (plainbytes::load(bytes) & plainbytes::topBits) == 0; }

// Whether the text's brackets, outside strings, ever nest deeper than
// `maxDepth`, counted without reading the text as JSON.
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

// The number a valid literal denotes, typed as nlohmann types it: a whole
// literal (no fraction, no exponent) is unsigned, or signed when negative,
// while it fits 64 bits ("-0" is a signed 0); anything else is a double.
json numberValue(std::string_view literal) {
    if (literal.find_first_of(".eE") == std::string_view::npos) {
        const char* const end = literal.data() + literal.size();
        if (literal.front() != '-') {
            std::uint64_t value = 0;
            if (std::from_chars(literal.data(), end, value).ec == std::errc()) {
                return value;
            }
        } else if (std::int64_t value = 0; std::from_chars(literal.data(), end, value).ec == std::errc()) {
            return value;
        }
    }
    return literalDouble(literal);
}

// The null, boolean, number or string the reader is at; null when the text
// there is malformed, which leaves the reader failed.
json readScalar(JSONReader& reader, JSONReader::Kind kind) {
    switch (kind) {
        case JSONReader::Kind::boolean: {
            bool value = false;
            reader.readBoolean(value);
            return value;
        }
        case JSONReader::Kind::number: {
            std::string_view literal;
            return reader.readNumber(literal) ? numberValue(literal) : json();
        }
        case JSONReader::Kind::string: {
            std::string value;
            return reader.readString(value) ? json(std::move(value)) : json();
        }
        default: reader.readNull(); return nullptr;
    }
}

// Where the next member or element of the innermost open container goes,
// after closing the containers that end there; null once the outermost one
// has closed or the text is malformed. A repeated key's last value wins.
json* nextSlot(JSONReader& reader, std::vector<json*>& open) {
    while (!open.empty()) {
        json& container = *open.back();
        std::string_view key;
        if (container.is_object() ? reader.nextMember(key) : reader.nextElement()) {
            return container.is_object() ? &container[std::string(key)] : &container.emplace_back();
        }
        if (reader.failed()) {
            return nullptr;
        }
        open.pop_back();
    }
    return nullptr;
}

template <class Integer>
void appendInteger(std::string& out, Integer number) {
    char digits[24];
    out.append(digits, std::to_chars(std::begin(digits), std::end(digits), number).ptr);
}

// A double as nlohmann writes a number_float (675.0 as "675.0").
void appendDouble(std::string& out, double number) {
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    std::array<char, 64> digits{};  // the room nlohmann's writer gives it
    // nlohmann's own formatting, without a writer and a string for each number.
    out.append(digits.data(), nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), number));
}

// Writes `value` as nlohmann's writer does with writeJSON's settings, with
// this file's string and number writers instead of a writer object.
void appendValue(std::string& out, const json& value) {
    switch (value.type()) {
        case json::value_t::null: out += "null"; return;
        case json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case json::value_t::string: appendJSONString(out, value.get_ref<const json::string_t&>()); return;
        case json::value_t::number_integer: appendInteger(out, value.get<json::number_integer_t>()); return;
        case json::value_t::number_unsigned: appendInteger(out, value.get<json::number_unsigned_t>()); return;
        case json::value_t::number_float: appendDouble(out, value.get<double>()); return;
        case json::value_t::array: {
            out += '[';
            for (auto element = value.begin(); element != value.end(); ++element) {
                out += element == value.begin() ? "" : ",";
                appendValue(out, *element);
            }
            out += ']';
            return;
        }
        case json::value_t::object: {
            out += '{';
            for (auto member = value.begin(); member != value.end(); ++member) {
                out += member == value.begin() ? "" : ",";
                appendJSONString(out, member.key());
                out += ':';
                appendValue(out, member.value());
            }
            out += '}';
            return;
        }
        default: out += nlohmannText(value); return;  // binary and discarded values: never read from text
    }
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
    JSONReader reader(text);
    json root;
    std::vector<json*> open;  // the containers being filled, innermost last
    json* slot = &root;        // where the next value goes
    do {
        const JSONReader::Kind kind = reader.peek();
        if (kind == JSONReader::Kind::invalid) {
            return std::nullopt;
        }
        if (kind == JSONReader::Kind::object || kind == JSONReader::Kind::array) {
            if (std::cmp_greater_equal(open.size(), maxDepth)) {
                return std::nullopt;
            }
            const bool object = kind == JSONReader::Kind::object;
            *slot = object ? json::object() : json::array();
            (void)(object ? reader.enterObject() : reader.enterArray());
            open.push_back(slot);
        } else {
            *slot = readScalar(reader, kind);
        }
        slot = nextSlot(reader, open);
    } while (slot != nullptr);
    // Text after a zero byte is not read, but deep brackets there are
    // refused all the same, as they always were.
    if (!reader.finish() || nestsDeeperThan(reader.rest(), maxDepth)) {
        return std::nullopt;
    }
    return root;
}

std::string writeJSON(const json& value) {
    std::string text;
    appendValue(text, value);
    return text;
}

bool appendJSONString(std::string& out, std::string_view text, Slash slash) {
    return slash == Slash::escaped ? appendEscaped<true>(out, text) : appendEscaped<false>(out, text);
}

void appendJSONNumber(std::string& out, double number) {
    if (const json value = jsonNumber(number); value.is_number_integer()) {
        appendInteger(out, value.get<std::int64_t>());
    } else {
        appendDouble(out, number);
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
