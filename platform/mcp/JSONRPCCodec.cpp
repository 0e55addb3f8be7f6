#include "platform/mcp/JSONRPCCodec.h"

#include "platform/WholeNumber.h"

namespace orvanta::platform::mcp {

using nlohmann::json;

namespace {

// Whether `text` is well-formed UTF-8: no stray continuation bytes, overlong
// forms, surrogates or code points beyond U+10FFFF.
bool isUTF8(std::string_view text) {
    std::size_t index = 0;
    while (index < text.size()) {
        const auto lead = static_cast<unsigned char>(text[index]);
        if (lead < 0x80) {
            ++index;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;  // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (index + length > text.size()) {
            return false;
        }
        for (std::size_t offset = 1; offset < length; ++offset) {
            const auto next = static_cast<unsigned char>(text[index + offset]);
            if (next < (offset == 1 ? low : 0x80) || next > (offset == 1 ? high : 0xBF)) {
                return false;
            }
        }
        index += length;
    }
    return true;
}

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

void appendJSONString(std::string& out, std::string_view text) {
    if (!isUTF8(text)) {
        out += writeJSON(json(text));  // the writer's own replacement of what is not UTF-8
        return;
    }
    static constexpr char hex[] = "0123456789abcdef";
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    std::size_t plain = 0;  // start of the run copied as it is
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto c = static_cast<unsigned char>(text[index]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.append(text, plain, index - plain);
        plain = index + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
        }
    }
    out.append(text, plain, text.size() - plain);
    out += '"';
}

}  // namespace orvanta::platform::mcp
