#pragma once
// Trimming of text arguments: Unicode white space and line breaks go at both
// ends; what sits between stays byte for byte.

#include <string>
#include <string_view>

namespace orvanta {

// True for the code points Unicode gives the White_Space property: blanks,
// tabs, line feeds and other line breaks, next line, the no-break and other
// spaces, line and paragraph separators. Zero-width space and the byte-order
// mark are not white space.
[[nodiscard]] bool isWhiteSpaceOrLineBreak(char32_t codePoint);

// `text` without leading and trailing white space. Bytes that are not
// well-formed UTF-8 count as text, so trimming stops at them.
[[nodiscard]] std::string trimmingWhiteSpace(std::string_view text);

}  // namespace orvanta
