#include "platform/mcp/JSONRPCCodec.h"

#include <cmath>
#include <cstdint>
#include <limits>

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
    const auto text = requestIDText(id);
    return text ? json(std::stoll(*text)) : id;
}

std::optional<std::string> requestIDText(const json& id) {
    switch (id.type()) {
        case json::value_t::string:
            return id.get<std::string>();
        case json::value_t::number_integer:
            return std::to_string(id.get<std::int64_t>());
        case json::value_t::number_unsigned: {
            const auto value = id.get<std::uint64_t>();
            if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return std::nullopt;
            }
            return std::to_string(value);
        }
        case json::value_t::number_float: {
            const double value = id.get<double>();
            constexpr double limit = 9223372036854775808.0;  // 2^63
            if (!std::isfinite(value) || std::trunc(value) != value || value < -limit || value >= limit) {
                return std::nullopt;
            }
            return std::to_string(static_cast<std::int64_t>(value));
        }
        default:
            return std::nullopt;
    }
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
