#include "platform/mcp/TransportRequest.h"

#include "platform/json/ASCIIText.h"
#include "platform/mcp/JSONRPCCodec.h"

namespace orvanta::platform::mcp {

std::optional<std::string> TransportRequest::header(std::string_view name) const {
    // Names differing only in case are one header: join them like repeated lines,
    // so a second spelling cannot slip a value past a check of the first.
    std::optional<std::string> value;
    for (const auto& [key, text] : headers) {
        if (!equalsIgnoringASCIICase(key, name)) {
            continue;
        }
        if (value) {
            *value += ", ";
            *value += text;
        } else {
            value = text;
        }
    }
    return value;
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
