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

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::platform {

class JSONReader {
public:
    enum class Kind { null, boolean, number, string, array, object, invalid };

    explicit JSONReader(std::string_view text);

    // The kind of the next value; invalid when the text there is malformed.
    [[nodiscard]] Kind peek();

    bool readNull();
    bool readBoolean(bool& value);
    // The literal as written, checked against the grammar and for a value a
    // double can hold.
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

}  // namespace orvanta::platform
