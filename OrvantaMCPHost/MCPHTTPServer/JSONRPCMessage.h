#pragma once
// The endpoint's own reading of one JSON-RPC 2.0 message: enough to tell an
// initialize request from everything else before a session exists. Bodies
// are read once (TransportRequest::message()); the session works on that value.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/Expected.h"

namespace orvanta::platform::mcp {
struct TransportRequest;
}

namespace orvanta {

struct JSONRPCMessage {
    using ID = std::variant<std::string, std::int64_t>;

    // A JSON-RPC error object, kept as sent: any code, message and data.
    struct Failure {
        std::int64_t code = 0;
        std::string message;
        std::optional<nlohmann::json> data;
        friend bool operator==(const Failure&, const Failure&) = default;
    };
    struct Result {
        nlohmann::json value;
        friend bool operator==(const Result&, const Result&) = default;
    };
    using Outcome = std::variant<Result, Failure>;

    struct Request {
        ID id;
        std::string method;
        std::optional<nlohmann::json> params;
        friend bool operator==(const Request&, const Request&) = default;
    };
    struct Notification {
        std::string method;
        std::optional<nlohmann::json> params;
        friend bool operator==(const Notification&, const Notification&) = default;
    };
    struct Response {
        std::optional<ID> id;
        Outcome outcome;
        friend bool operator==(const Response&, const Response&) = default;
    };

    std::variant<Request, Notification, Response> value;

    // Fails with a description of what is wrong, such as
    // "Unsupported JSON-RPC version: 1.0".
    [[nodiscard]] static Expected<JSONRPCMessage, std::string> decode(const nlohmann::json& json);
    [[nodiscard]] static Expected<JSONRPCMessage, std::string> decode(std::string_view text);
    // One JSON object, keys in the order "jsonrpc", "id", "method", "params",
    // "result", "error".
    [[nodiscard]] nlohmann::ordered_json encode() const;

    friend bool operator==(const JSONRPCMessage&, const JSONRPCMessage&) = default;
};

// A POST whose body is one JSON-RPC request for "initialize". Only such a
// request may open a session.
[[nodiscard]] bool isInitializeRequest(const platform::mcp::TransportRequest& request);

}  // namespace orvanta
