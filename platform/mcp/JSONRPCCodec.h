#pragma once
// Reading and writing JSON-RPC 2.0 messages without exceptions.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "platform/json/JSONText.h"

namespace orvanta::platform::mcp {

enum class MessageKind { request, notification, response };

inline constexpr int maxMessageDepth = maxJSONDepth;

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

// The JSON text helpers live in platform/json; the endpoint's code names them here.
using platform::appendJSONString;
using platform::isUTF8;
using platform::parseJSON;
using platform::writeJSON;

}  // namespace orvanta::platform::mcp
