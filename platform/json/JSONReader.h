#pragma once
// Reads JSON text value by value, building nothing: the caller asks for the
// kind it expects and takes strings, numbers and keys straight from the text.
// It accepts exactly what nlohmann's strict parser accepts (a leading byte
// order mark, then one value and blanks, then anything after a zero byte),
// so a caller can tell a reader's failure in nlohmann's own words
// (jsonSyntaxError). Containers are skipped without recursion, so any depth
// costs a bit per level, never stack.
//
// Once a read finds malformed text the reader stays failed: every later call
// answers false or Kind::invalid.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::platform {

// A number as read: its literal and, in the plain form most numbers take (no
// exponent, at most 19 digits), its digits as one whole number, the point
// left out, with how many of them follow the point.
struct NumberLiteral {
    std::string_view text;
    bool negative = false;
    bool plain = false;
    std::uint64_t digits = 0;
    std::size_t fractionDigits = 0;
};

class JSONReader {
public:
    enum class Kind { null, boolean, number, string, array, object, invalid };

    explicit JSONReader(std::string_view text);

    // The kind of the next value; invalid when the text there is malformed.
    [[nodiscard]] Kind peek() {
        if (!failed_ && at_ < text_.size()) {
            if (const Kind kind = kindStartedBy[static_cast<unsigned char>(text_[at_])]; kind != Kind::invalid) {
                return kind;  // compact text: no blank before the value
            }
        }
        return peekPastBlanks();
    }

    bool readNull();
    bool readBoolean(bool& value);
    // The literal as written, checked against the grammar and for a value a
    // double can hold.
    bool readNumber(NumberLiteral& number);
    bool readNumber(std::string_view& literal);
    bool readString(std::string& value);

    // After enterObject, nextMember reads each key and its colon, then the
    // caller reads (or skips) the value; false once the closing brace is read
    // or the text is malformed. The key stays valid until the next key.
    bool enterObject();
    bool nextMember(std::string_view& key);
    // The same for arrays: true while another element follows.
    bool enterArray();
    bool nextElement();

    // Reads the next key and its colon only when that key is `key`, written
    // compactly (the quote right after the comma, the colon right after the
    // closing quote); otherwise reads nothing, and nextMember reads the key.
    // `key` holds no byte a JSON string escapes, so it stands for itself.
    // Always inlined: a constant key is then compared as a few whole words.
    [[gnu::always_inline]] bool nextMemberNamed(std::string_view key) {
        const std::size_t quote = atContainerStart_ ? at_ : at_ + 1;
        const std::size_t end = quote + key.size() + 3;  // past the quotes and the colon
        if (failed_ || end > text_.size()) {
            return false;
        }
        const char* const head = text_.data() + quote;
        if ((!atContainerStart_ && head[-1] != ',') || head[0] != '"' || head[key.size() + 1] != '"' ||
            head[key.size() + 2] != ':' || std::memcmp(head + 1, key.data(), key.size()) != 0) {
            return false;
        }
        atContainerStart_ = false;
        at_ = end;
        return true;
    }

    // Reads past the next value, or past the rest of the object or array the
    // caller is inside.
    void skipValue();
    void skipRestOfObject() { skip(std::vector<bool>{true}); }
    void skipRestOfArray() { skip(std::vector<bool>{false}); }

    // Whether the whole text was well-formed and only blanks follow what was read.
    [[nodiscard]] bool finish();
    [[nodiscard]] bool failed() const { return failed_; }
    // The text not read yet: after finish, what follows a zero byte.
    [[nodiscard]] std::string_view rest() const { return text_.substr(at_); }

private:
    // The kind of value each byte starts; invalid for anything else, blanks included.
    static constexpr std::array<Kind, 256> kindStartedBy = [] {
        std::array<Kind, 256> kinds{};
        kinds.fill(Kind::invalid);
        kinds['n'] = Kind::null;
        kinds['t'] = kinds['f'] = Kind::boolean;
        kinds['"'] = Kind::string;
        kinds['['] = Kind::array;
        kinds['{'] = Kind::object;
        kinds['-'] = Kind::number;
        for (char digit = '0'; digit <= '9'; ++digit) {
            kinds[static_cast<unsigned char>(digit)] = Kind::number;
        }
        return kinds;
    }();

    Kind peekPastBlanks();
    bool fail();
    void skipBlanks();
    bool consume(char expected);
    // Reads the container's closing `close` (false) or, after its first
    // item, the comma before the next (true).
    bool another(char close);
    bool literal(std::string_view word);
    bool scanString(std::string* into);
    bool escape(std::string& into);
    std::optional<std::uint32_t> hexQuad();
    // Skips values until the containers on `open` (true for an object) close.
    void skip(std::vector<bool> open);

    std::string_view text_;
    std::size_t at_ = 0;
    bool failed_ = false;
    bool atContainerStart_ = false;
    std::string key_;  // an escaped key, unescaped
};

// nlohmann's account of why `text` is not JSON, as its parser throws it.
[[nodiscard]] std::string jsonSyntaxError(std::string_view text);

// The double a number literal denotes, rounded to nearest as nlohmann reads it.
[[nodiscard]] double literalDouble(std::string_view literal);
[[nodiscard]] double literalDouble(const NumberLiteral& number);

}  // namespace orvanta::platform
