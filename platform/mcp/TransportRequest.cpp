#include "platform/mcp/TransportRequest.h"

#include <iterator>
#include <utility>

#include "platform/mcp/JSONRPCCodec.h"

namespace orvanta::platform::mcp {

std::optional<std::string_view> TransportRequest::header(std::string_view name) const {
    const auto [first, last] = headers.spellingsOf(name);
    if (first == last) {
        return std::nullopt;
    }
    if (std::next(first) == last) {
        return first->second;  // the usual case: one spelling, read in place
    }
    // Names differing only in case are one header: join them like repeated lines,
    // so a second spelling cannot slip a value past a check of the first.
    if (const auto joined = joinedHeaders.find(name); joined != joinedHeaders.end()) {
        return joined->second;
    }
    std::string value = first->second;
    for (auto it = std::next(first); it != last; ++it) {
        value += ", ";
        value += it->second;
    }
    return joinedHeaders.emplace(std::string(name), std::move(value)).first->second;
}

const std::optional<nlohmann::json>& TransportRequest::message() const {
    if (!parsedBody) {
        parsedBody.emplace(body ? parseJSON(*body) : std::nullopt);
    }
    return *parsedBody;
}

std::optional<nlohmann::json> TransportRequest::takeMessage() {
    (void)message();
    return std::move(*parsedBody);
}

}  // namespace orvanta::platform::mcp
