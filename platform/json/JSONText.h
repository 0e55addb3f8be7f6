#pragma once
// JSON text in and out, shared by the MCP endpoint, the tool reports and the
// companion link: parsing with a depth bound, the UTF-8 check, the compact
// writer and the string and number writers that text written straight from
// a value uses.
//
// Writer settings: compact, non-ASCII written as it is, whole doubles below
// 2^53 as integers. "/" is written as it is (the MCP answers and reports) or
// as "\/" (the companion link), by the caller's choice.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform {

// Deeper values are refused: copying, comparing and writing JSON recurse, so an
// absurdly nested body must not reach them.
inline constexpr int maxJSONDepth = 512;

// One JSON value, or nothing when the text is not JSON or nests deeper than
// `maxDepth` containers.
[[nodiscard]] std::optional<nlohmann::json> parseJSON(std::string_view text, int maxDepth = maxJSONDepth);

// Whether `text` is well-formed UTF-8: no stray continuation bytes, overlong
// forms, surrogates or code points beyond U+10FFFF.
[[nodiscard]] bool isUTF8(std::string_view text);

// The length of the well-formed UTF-8 sequence `text` starts with; 0 when
// it starts with none.
[[nodiscard]] std::size_t utf8SequenceLength(std::string_view text);

// Compact JSON text: invalid UTF-8 replaced, non-ASCII raw, "/" unescaped.
// Never throws a type error.
[[nodiscard]] std::string writeJSON(const nlohmann::json& value);

enum class Slash { asIs, escaped };

// Appends `text` as a JSON string, as writeJSON writes it (with `slash` for
// "/"), without building a value first. Returns false when the text is not
// well-formed UTF-8 (and was written with replacements).
bool appendJSONString(std::string& out, std::string_view text, Slash slash = Slash::asIs);

// A double as the writers hold it: whole and below 2^53 in magnitude becomes
// an integer, so 675.0 is written 675; anything else, including a number
// that is not finite, stays a double.
[[nodiscard]] nlohmann::json jsonNumber(double number);

// Appends a finite number as writeJSON writes jsonNumber(number).
void appendJSONNumber(std::string& out, double number);

}  // namespace orvanta::platform
