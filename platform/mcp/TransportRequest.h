#pragma once
// One HTTP request as a session transport receives it.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform::mcp {

struct TransportRequest {
    std::string method;
    // Repeated names arrive joined by ", "; names keep their case.
    std::map<std::string, std::string> headers;
    std::optional<std::string> body;
    std::string path;

    // Looks a header up without regard to the case of its name.
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

}  // namespace orvanta::platform::mcp
