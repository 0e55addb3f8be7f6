/*
 * Reads JSON with one cursor, at_, that moves through a string_view. Each read skips blanks,
 * checks the grammar at the cursor and steps past what it accepted. A miss goes through fail(),
 * which sets failed_ for good, and the reads test failed_ before doing anything.
 * atContainerStart_, set on entering a container and cleared by another(), decides whether the
 * next item needs a comma before it. Strings are scanned over a fast plain-byte run with UTF-8
 * checks, and unescaped only when the caller passes a string to fill; literalDouble turns literals
 * into doubles, with a quick path for plain ones.
 */
#include "platform/json/JSONReader.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json/JSONText.h"
#include "platform/json/PlainBytes.h"

namespace orvanta::platform {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Picks one to four bytes by the code point's range: 0xE9 is below 0x800, so it becomes 0xC3
// (0xC0|3) and 0xA9 (0x80|0x29); escape passes nothing above 0x10FFFF and no lone surrogate.
void appendUTF8(std::string& into, std::uint32_t code) {
    if (code < 0x80) {
        into += static_cast<char>(code);
    } else if (code < 0x800) {
        into += static_cast<char>(0xC0 | (code >> 6));
        into += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        into += static_cast<char>(0xE0 | (code >> 12));
        into += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        into += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        into += static_cast<char>(0xF0 | (code >> 18));
        into += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        into += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        into += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Accepts every event and keeps the parser's first complaint.
struct SyntaxCheck {
    using json = nlohmann::json;
    bool null() { return true; }
    bool boolean(bool /*value*/) { return true; }
    bool number_integer(json::number_integer_t /*value*/) { return true; }
    bool number_unsigned(json::number_unsigned_t /*value*/) { return true; }
    bool number_float(json::number_float_t /*value*/, const json::string_t& /*literal*/) { return true; }
    bool string(json::string_t& /*value*/) { return true; }
    bool binary(json::binary_t& /*value*/) { return true; }
    bool start_object(std::size_t /*elements*/) { return true; }
    bool key(json::string_t& /*name*/) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t /*elements*/) { return true; }
    bool end_array() { return true; }
    // Returning false makes sax_parse stop at this first error and return false, so complaint
    // holds only that message.
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const json::exception& error) {
        complaint = error.what();
        return false;
    }
    std::string complaint;
};

}  // namespace

JSONReader::JSONReader(std::string_view text) : text_(text) {
    if (text_.starts_with("\xEF\xBB\xBF")) {
        at_ = 3;
    }
}

// Returns false so callers can write `return fail();`; nothing clears failed_ again.
bool JSONReader::fail() {
    failed_ = true;
    return false;
}

void JSONReader::skipBlanks() {
    // A byte above space is never a blank, so compact text skips the loop entirely.
    if (at_ < text_.size() && text_[at_] > ' ') {
        return;  // compact text: no blank to skip
    }
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
        ++at_;
    }
}

bool JSONReader::consume(char expected) {
    skipBlanks();
    if (failed_ || at_ >= text_.size() || text_[at_] != expected) {
        return fail();
    }
    ++at_;
    return true;
}

bool JSONReader::literal(std::string_view word) {
    skipBlanks();
    // substr clamps at the end, so a word cut off by the end of the text compares unequal instead
    // of reading past it.
    if (failed_ || text_.substr(at_, word.size()) != word) {
        return fail();
    }
    at_ += word.size();
    return true;
}

JSONReader::Kind JSONReader::peekPastBlanks() {
    skipBlanks();
    if (failed_ || at_ >= text_.size() || kindStartedBy[static_cast<unsigned char>(text_[at_])] == Kind::invalid) {
        fail();
        return Kind::invalid;
    }
    return kindStartedBy[static_cast<unsigned char>(text_[at_])];
}

bool JSONReader::readNull() { return literal("null"); }

bool JSONReader::readBoolean(bool& value) {
    skipBlanks();
    // Only the first byte decides; anything but 't' is checked against "false", so "x" fails with
    // value left false.
    value = at_ < text_.size() && text_[at_] == 't';
    return literal(value ? "true" : "false");
}

// Walks the grammar with a local pointer and moves at_ only once the whole literal has passed.
bool JSONReader::readNumber(NumberLiteral& number) {
    skipBlanks();
    if (failed_) {
        return false;
    }
    const char* const end = text_.data() + text_.size();
    const char* const start = text_.data() + at_;
    const char* at = start;
    // Integer and fraction digits run together: "12.50" gives digits 1250 and fractionDigits 2,
    // "0.5" gives 5 and 1.
    std::uint64_t digits = 0;  // wraps past 19 digits, when it is no longer plain
    // Reads a run of one digit or more into `digits`; how many.
    const auto readDigits = [&] {
        const char* const first = at;
        for (; at != end && isDigit(*at); ++at) {
            digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
        }
        return static_cast<std::size_t>(at - first);
    };
    number.negative = at != end && *at == '-';
    at += number.negative ? 1 : 0;
    std::size_t count = 0;
    // A leading zero stands alone; in "01" the "1" is left behind, where the next comma check or
    // finish fails.
    if (at != end && *at == '0') {
        ++at;
        count = 1;
    } else if ((count = readDigits()) == 0) {
        return fail();
    }
    number.fractionDigits = 0;
    if (at != end && *at == '.') {
        ++at;
        if ((number.fractionDigits = readDigits()) == 0) {
            return fail();
        }
    }
    bool exponent = false;
    if (at != end && (*at == 'e' || *at == 'E')) {
        exponent = true;
        ++at;
        if (at != end && (*at == '+' || *at == '-')) {
            ++at;
        }
        if (at == end || !isDigit(*at)) {
            return fail();
        }
        // Exponent digits are only skipped, so digits never holds them; an exponent makes the
        // number not plain anyway.
        while (at != end && isDigit(*at)) {
            ++at;
        }
    }
    number.text = text_.substr(at_, static_cast<std::size_t>(at - start));
    // Nineteen digits at most keep digits exact, as 10^19 - 1 is below 2^64; twenty could wrap.
    number.plain = !exponent && count + number.fractionDigits <= 19;
    number.digits = digits;
    at_ += number.text.size();
    // Only an exponent or some 300 digits can pass the largest double.
    if ((exponent || number.text.size() > 300) && !std::isfinite(literalDouble(number.text))) {
        return fail();
    }
    return true;
}

// literal is set even when the read fails, to whatever text was taken.
bool JSONReader::readNumber(std::string_view& literal) {
    NumberLiteral number;
    const bool read = readNumber(number);
    literal = number.text;
    return read;
}

bool JSONReader::readString(std::string& value) {
    skipBlanks();
    return scanString(&value);
}

// Leaves at_ where it was on failure; "12G4" stops from_chars at G, so the end check refuses it.
std::optional<std::uint32_t> JSONReader::hexQuad() {
    std::uint32_t code = 0;
    const std::string_view digits = text_.substr(at_, 4);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
    if (digits.size() != 4 || error != std::errc() || end != digits.data() + 4) {
        return std::nullopt;  // from_chars takes no sign, so only hex digits pass
    }
    at_ += 4;
    return code;
}

bool JSONReader::escape(std::string& into) {
    ++at_;  // the backslash
    if (at_ >= text_.size()) {
        return fail();
    }
    const char letter = text_[at_++];
    switch (letter) {  // the quote, backslash and slash are kept by scanString
        case 'b': into += '\b'; return true;
        case 'f': into += '\f'; return true;
        case 'n': into += '\n'; return true;
        case 'r': into += '\r'; return true;
        case 't': into += '\t'; return true;
        case 'u': break;
        default: return fail();
    }
    auto code = hexQuad();
    // A lone low surrogate, with no high one before it, is refused.
    if (!code || (*code >= 0xDC00 && *code <= 0xDFFF)) {
        return fail();
    }
    if (*code >= 0xD800 && *code <= 0xDBFF) {
        // A high surrogate must be followed by an escaped low one.
        if (text_.substr(at_, 2) != "\\u") {
            return fail();
        }
        at_ += 2;
        const auto low = hexQuad();
        if (!low || *low < 0xDC00 || *low > 0xDFFF) {
            return fail();
        }
        *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
    }
    appendUTF8(into, *code);
    return true;
}

// With into null it only checks the string. Bytes kept as written are copied in one piece, from
// start up to at_, when a quote or escape ends the piece.
bool JSONReader::scanString(std::string* into) {
    if (failed_ || at_ >= text_.size() || text_[at_] != '"') {
        return fail();
    }
    ++at_;
    if (into != nullptr) {
        into->clear();
    }
    const std::size_t stringStart = at_;
    std::size_t start = at_;  // where the bytes kept as they are begin
    for (;;) {
        at_ += plainbytes::plainPrefixLength(text_.substr(at_));
        if (at_ >= text_.size()) {
            return fail();
        }
        const auto byte = static_cast<unsigned char>(text_[at_]);
        // A valid multibyte sequence stays in the current raw piece; a malformed one fails the
        // read.
        if (byte >= 0x80) {
            const std::size_t length = utf8SequenceLength(text_.substr(at_));
            if (length == 0) {
                return fail();
            }
            at_ += length;
            continue;
        }
        // Copied before deciding, because either the closing quote or a backslash ends the piece.
        if (into != nullptr) {
            into->append(text_.data() + start, at_ - start);
        }
        if (byte == '"') {
            ++at_;
            return true;
        }
        if (byte != '\\') {
            return fail();  // a control
        }
        // Done only at the first escape; the quote find may hit an escaped quote, so the room is a
        // first estimate.
        if (into != nullptr && start == stringStart) {
            // Room for the rest up to the next quote, so the pieces between
            // escapes are appended without growing the string again and again.
            into->reserve(std::min(text_.find('"', at_), text_.size()) - start);
        }
        const char escaped = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
        if (escaped == '/' || escaped == '"' || escaped == '\\') {
            at_ += 2;
            // In a\/b the next piece is "/b", so the slash needs no append of its own.
            start = at_ - 1;  // the byte stands for itself: the next piece starts with it
            continue;
        }
        // Gives escape somewhere to write when nothing is being kept.
        std::string unused;  // made only for an escape in a string nobody keeps
        if (!escape(into != nullptr ? *into : unused)) {
            return false;
        }
        // The escape's own bytes are not copied; the next raw piece starts after them.
        start = at_;
    }
}

bool JSONReader::enterObject() {
    // Set before consuming so that another() and nextMemberNamed take the first item without a
    // comma.
    atContainerStart_ = true;
    return consume('{');
}

bool JSONReader::enterArray() {
    atContainerStart_ = true;
    return consume('[');
}

bool JSONReader::another(char close) {
    skipBlanks();
    if (failed_ || at_ >= text_.size()) {
        return fail();
    }
    // The flag clears on any call, so only the first call after entering skips the comma check; in
    // "[1,]" the comma passes and the peek at ']' then fails.
    const bool first = std::exchange(atContainerStart_, false);
    if (text_[at_] == close) {
        ++at_;
        return false;
    }
    if (first) {
        return true;
    }
    if (text_[at_] != ',') {  // blanks are already skipped
        return fail();
    }
    ++at_;
    return true;
}

bool JSONReader::nextMember(std::string_view& key) {
    if (!another('}')) {
        return false;
    }
    skipBlanks();
    // A key of plain bytes, as most are, is taken straight from the text.
    const std::size_t start = at_ + 1;
    // Needs a byte after the opening quote; if the plain run ends at anything but a quote (escape,
    // non-ASCII, control), the full scan reads the key from the quote again.
    if (start < text_.size() && text_[at_] == '"') {
        const std::size_t end = start + plainbytes::plainPrefixLength(text_.substr(start));
        if (end < text_.size() && text_[end] == '"') {
            key = text_.substr(start, end - start);
            at_ = end + 1;
            if (at_ < text_.size() && text_[at_] == ':') {
                ++at_;  // compact text: the colon right after the key
                return true;
            }
            return consume(':');
        }
    }
    // Also refuses a key that is not a string, as in {1:2}.
    if (!scanString(&key_)) {
        return false;
    }
    key = key_;
    return consume(':');
}

bool JSONReader::nextElement() { return another(']'); }

void JSONReader::skipValue() { skip({}); }

// Each turn either closes or advances the innermost open container, or reads one value, pushing
// when that value opens a container. With open empty the loop runs once, for a single value.
// `continue` jumps to the condition, so closing the last container ends the skip.
void JSONReader::skip(std::vector<bool> open) {
    std::string_view key;
    bool ignored = false;
    do {
        if (!open.empty() && !(open.back() ? nextMember(key) : nextElement())) {
            if (failed_) {
                return;
            }
            open.pop_back();
            continue;
        }
        switch (peek()) {
            case Kind::object: enterObject(), open.push_back(true); break;
            case Kind::array: enterArray(), open.push_back(false); break;
            case Kind::string: scanString(nullptr); break;
            // key only serves as a place for the literal.
            case Kind::number: readNumber(key); break;
            case Kind::boolean: readBoolean(ignored); break;
            case Kind::null: readNull(); break;
            case Kind::invalid: return;
        }
    } while (!open.empty() && !failed_);
}

// A zero byte stops the reader here, so rest() then begins with that byte.
bool JSONReader::finish() {
    skipBlanks();
    // nlohmann's lexer takes a zero byte outside a string for the end of the input.
    return !failed_ && (at_ == text_.size() || text_[at_] == '\0');
}

std::string jsonSyntaxError(std::string_view text) {
    SyntaxCheck check;
    try {
        // Parsed strictly with the default settings, so text this reader refused normally fails
        // here too.
        if (!nlohmann::json::sax_parse(text, &check)) {
            return check.complaint;
        }
    } catch (const nlohmann::json::exception& error) {
        return error.what();
    }
    return "The text could not be read as JSON.";  // the parser took it: the two readers disagree
}

// "-12.5" gives digits 125 and fractionDigits 1: 125 / 10 = 12.5, then negated; "-0" yields -0.0.
double literalDouble(const NumberLiteral& number) {
    // Both the digits and the power of ten are exact doubles, so one
    // division rounds to nearest as the full conversion does.
    static constexpr std::array<double, 23> powersOfTen{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t exactLimit = std::uint64_t{1} << 53;
    // Up to 2^53 every integer is an exact double; fractionDigits is at most 19, inside the table.
    if (!number.plain || number.digits > exactLimit) {
        return literalDouble(number.text);
    }
    const double value = static_cast<double>(number.digits) / powersOfTen[number.fractionDigits];
    return number.negative ? -value : value;
}

double literalDouble(std::string_view literal) {
    double value = 0;
    const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    // from_chars leaves value untouched on this error, so strtod_l supplies the rounded result;
    // the C locale fixes '.' as the decimal point, and strtod needs the terminated copy a view
    // cannot give.
    if (error == std::errc::result_out_of_range) {
        // Too large or too small: as the C library rounds it, to infinity or zero.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        const std::string terminated(literal);
        return strtod_l(terminated.c_str(), nullptr, cLocale);
    }
    return value;
}

}  // namespace orvanta::platform
