#pragma once
// An absolute URL with an authority ("scheme://host[:port][/path][?query]
// [#fragment]"), kept as the text it was made from. Only characters that a
// URL may hold are accepted (RFC 3986: unreserved, reserved, and "%" followed
// by two hexadecimal digits), so a URL never carries spaces, control
// characters or text that is not ASCII.

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform {

class URL {
public:
    // An empty URL: a placeholder for records that are filled in afterwards
    // (a decoder's), not a URL to load.
    URL() = default;

    // The URL the text spells, or nothing when it is not an absolute URL
    // with a scheme, "//" and a non-empty host.
    [[nodiscard]] static std::optional<URL> parse(std::string_view text);

    [[nodiscard]] const std::string& absoluteString() const { return text_; }
    [[nodiscard]] std::string scheme() const;  // lower case
    [[nodiscard]] std::string_view host() const;  // as written; an IPv6 literal keeps its brackets
    [[nodiscard]] std::string_view path() const;  // empty for a bare host

    // The URL with "/" and `component` added to the end of its path; query and
    // fragment stay. A path that already ends in "/" gets no second one.
    // Characters a URL may not hold are percent-encoded. Not for the empty URL.
    [[nodiscard]] URL appendingPathComponent(std::string_view component) const;

    // The last non-empty segment of the path, percent-decoded; empty when the
    // path has none (a bare host, or "/"). Decoding may yield any byte, "/"
    // included: callers that make a file name of it must check it.
    [[nodiscard]] std::string lastPathComponent() const;

    friend bool operator==(const URL&, const URL&) = default;

private:
    std::string text_;
    std::size_t schemeEnd_ = 0;     // index of ":"
    std::size_t hostBegin_ = 0;
    std::size_t hostEnd_ = 0;
    std::size_t pathBegin_ = 0;
    std::size_t pathEnd_ = 0;       // index of "?" or "#", or the end
};

}  // namespace orvanta::platform
