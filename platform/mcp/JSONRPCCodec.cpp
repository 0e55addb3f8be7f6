#include "platform/mcp/JSONRPCCodec.h"

#include "platform/WholeNumber.h"

namespace orvanta::platform::mcp {

using nlohmann::json;

std::optional<json> parseJSON(std::string_view text, int maxDepth) {
    bool tooDeep = false;
    // `depth` counts the containers already open around the one starting.
    const json::parser_callback_t limitDepth = [&tooDeep, maxDepth](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= maxDepth) {
            tooDeep = true;
            return false;
        }
        return !tooDeep;
    };
    json value = json::parse(text.begin(), text.end(), limitDepth, /*allow_exceptions=*/false);
    if (tooDeep || value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

json canonicalRequestID(const json& id) {
    if (!id.is_number_float()) {
        return id;
    }
    const auto whole = exactInt64(id);
    return whole ? json(*whole) : id;
}

std::optional<std::string> requestIDText(const json& id) {
    if (id.is_string()) {
        return id.get<std::string>();
    }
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

std::string writeJSON(const json& value) {
    return value.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

}  // namespace orvanta::platform::mcp
