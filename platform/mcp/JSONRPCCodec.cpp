#include "platform/mcp/JSONRPCCodec.h"

#include "platform/WholeNumber.h"

namespace orvanta::platform::mcp {

using nlohmann::json;

namespace {

// Whether the text's brackets, outside strings, ever nest deeper than
// `maxDepth`. One cheap pass before the parser builds anything; on malformed
// text it may count more than the parser would reach, never less.
bool nestsDeeperThan(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<json> parseJSON(std::string_view text, int maxDepth) {
    if (nestsDeeperThan(text, maxDepth)) {
        return std::nullopt;
    }
    json value = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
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
