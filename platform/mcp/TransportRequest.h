#pragma once
// One HTTP request as a session transport receives it.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform::mcp {

// Header names ordered case-blind first (by length, then by their lower-cased
// bytes), then by their bytes: the spellings of one name sit side by side, in
// byte order among themselves, and one search of the tree finds them all.
struct HeaderNameOrder {
    using is_transparent = void;
    // Stands for every spelling of a name in a search.
    struct AnySpelling {
        std::string_view name;
    };

    [[nodiscard]] bool operator()(std::string_view a, std::string_view b) const;
    [[nodiscard]] bool operator()(std::string_view a, AnySpelling b) const;
    [[nodiscard]] bool operator()(AnySpelling a, std::string_view b) const;
};

struct TransportRequest {
    std::string method;
    // Repeated names arrive joined by ", "; names keep their case.
    std::map<std::string, std::string, HeaderNameOrder> headers;
    std::optional<std::string> body;
    std::string path;

    // Looks a header up without regard to the case of its name. The view
    // lives as long as the request and its headers stay as they are.
    [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;

    // The body as one JSON value, read once under the nesting limit of
    // parseJSON: nothing when there is no body, or it is not JSON or nests
    // too deep. Every reader of the body uses this value, so no copy of an
    // unchecked value is ever made. Ask only once the body is complete.
    [[nodiscard]] const std::optional<nlohmann::json>& message() const;
    // Hands the parsed body on, leaving the request without it.
    [[nodiscard]] std::optional<nlohmann::json> takeMessage();

    // The cache behind message(); empty until it is first asked.
    mutable std::optional<std::optional<nlohmann::json>> parsedBody{};
    // The values of names sent in several spellings, joined when first asked
    // for, by the name asked for.
    mutable std::map<std::string, std::string, std::less<>> joinedHeaders{};
};

}  // namespace orvanta::platform::mcp
