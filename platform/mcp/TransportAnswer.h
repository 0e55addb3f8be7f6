#pragma once
// What a session transport answers to one request.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/mcp/EventStream.h"
#include "platform/mcp/ProtocolError.h"

namespace orvanta::platform::mcp {

struct TransportAnswer {
    enum class Kind { accepted, ok, data, stream, error };

    Kind kind = Kind::ok;
    int status = 200;  // 202 accepted; 200 ok, data and stream; its own for error
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;  // data and error
    std::shared_ptr<EventStream> stream;  // stream

    // An error answer: "Content-Type: application/json", the session id when
    // known, extra headers, and the JSON-RPC error body with "id" null.
    [[nodiscard]] static TransportAnswer error(int status, ProtocolError error,
                                               std::optional<std::string> sessionID = std::nullopt,
                                               std::vector<std::pair<std::string, std::string>> extraHeaders = {});
};

}  // namespace orvanta::platform::mcp
