#pragma once
// Reading and writing JSON-RPC 2.0 messages without exceptions.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform::mcp {

enum class MessageKind { request, notification, response };

// Deeper values are refused: copying, comparing and writing JSON recurse, so an
// absurdly nested body must not reach them.
inline constexpr int maxMessageDepth = 512;

// One JSON value, or nothing when the text is not JSON or nests deeper than
// `maxDepth` containers.
[[nodiscard]] std::optional<nlohmann::json> parseJSON(std::string_view text, int maxDepth = maxMessageDepth);

// The text of a usable request id: a string unchanged, a number that converts
// exactly to a 64-bit integer in decimal; nothing for anything else.
[[nodiscard]] std::optional<std::string> requestIDText(const nlohmann::json& id);
// The id a response carries: a whole float id (7.0) is answered as the
// integer it stands for; anything else unchanged.
[[nodiscard]] nlohmann::json canonicalRequestID(const nlohmann::json& id);

// Classifies one object without looking at "jsonrpc": a string "method" with a
// usable "id" is a request, without one a notification; no string "method" but
// "result" or "error" with a usable "id" is a response; anything else nothing.
[[nodiscard]] std::optional<MessageKind> classifyMessage(const nlohmann::json& message);

// Compact JSON text: invalid UTF-8 replaced, non-ASCII raw, "/" unescaped.
// Never throws a type error.
[[nodiscard]] std::string writeJSON(const nlohmann::json& value);
// Appends `text` as writeJSON writes it as a JSON string, without building a
// value first.
void appendJSONString(std::string& out, std::string_view text);

}  // namespace orvanta::platform::mcp
