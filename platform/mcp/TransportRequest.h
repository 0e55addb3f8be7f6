#pragma once
// One HTTP request as a session transport receives it.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mcp/TransportHeaders.h"

namespace orvanta::platform::mcp {

struct TransportRequest {
    std::string method;
    // Repeated names arrive joined by ", "; names keep their case.
    TransportHeaders headers;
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
