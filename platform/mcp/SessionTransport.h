#pragma once
// MCP's streamable-HTTP transport in its stateful form: one per session, on
// the event loop. Its operations complete at once; the messages it accepts
// are answered later by its server, whose answers it frames into the streams.

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Expected.h"
#include "platform/mcp/ProtocolError.h"
#include "platform/mcp/TransportAnswer.h"
#include "platform/mcp/TransportRequest.h"
#include "platform/mcp/ValidationPipeline.h"

namespace orvanta::platform::mcp {

class SessionTransport : public std::enable_shared_from_this<SessionTransport> {
public:
    using SessionIDGenerator = std::function<std::string()>;

    static std::shared_ptr<SessionTransport> make(SessionIDGenerator makeSessionID, ValidationPipeline validation,
                                                  std::optional<int> retryIntervalMs);

    // Never fails: refusals are error answers. The accepted message is
    // handed to the server before this returns.
    TransportAnswer handleRequest(TransportRequest request);
    // Terminates the transport as DELETE does and finishes its open streams.
    void disconnect();

    [[nodiscard]] std::optional<std::string> sessionID() const;

private:
    friend class Server;
    using MessageSink = std::function<void(nlohmann::json message)>;
    // The server object's side: where the accepted messages go, and how the
    // server's own messages reach the client.
    void attach(MessageSink sink);
    Expected<void, ProtocolError> send(const nlohmann::json& message);
    // The response to request `id`, already written.
    Expected<void, ProtocolError> sendResponse(const nlohmann::json& id, std::string text);

    struct State;
    SessionTransport() = default;
    std::shared_ptr<State> state_;
};

}  // namespace orvanta::platform::mcp
