/*
 * Decides which JSON-RPC kind an object is, and how its request id is spelled and answered.
 * Classification and response ids use the same exactInt64 rule, so they agree on which numeric ids
 * count.
 */
#include "platform/mcp/JSONRPCCodec.h"

#include "platform/json/WholeNumber.h"

namespace orvanta::platform::mcp {

using nlohmann::json;

json canonicalRequestID(const json& id) {
    if (!id.is_number_float()) {
        return id;
    }
    // 7.0 becomes 7. 7.5, and 1e19 (beyond 2^63), keep their float form.
    const auto whole = exactInt64(id);
    return whole ? json(*whole) : id;
}

std::optional<std::string> requestIDText(const json& id) {
    if (id.is_string()) {
        return id.get<std::string>();
    }
    // Both 3 and 3.0 give "3". A boolean, null, object or 2.5 gives nothing.
    if (const auto whole = exactInt64(id)) {
        return std::to_string(*whole);
    }
    return std::nullopt;
}

std::optional<MessageKind> classifyMessage(const json& message) {
    if (!message.is_object()) {
        return std::nullopt;
    }
    const auto id = message.find("id");
    // An id that is present but unusable (null, true, 2.5) counts as absent, so a message with a
    // method and such an id is a notification.
    const bool usableID = id != message.end() && requestIDText(*id).has_value();
    const auto method = message.find("method");
    if (method != message.end() && method->is_string()) {
        return usableID ? MessageKind::request : MessageKind::notification;
    }
    if ((message.contains("result") || message.contains("error")) && usableID) {
        return MessageKind::response;
    }
    return std::nullopt;
}

}  // namespace orvanta::platform::mcp
