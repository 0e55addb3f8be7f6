#pragma once
// MCP's streamable-HTTP transport in its stateful form: one per session, on
// the event loop. Its operations complete at once; the messages it accepts
// are answered later by its server, whose answers it frames into the streams.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Expected.h"
#include "platform/mcp/EventStore.h"
#include "platform/mcp/EventStream.h"
#include "platform/mcp/ProtocolError.h"
#include "platform/mcp/TransportAnswer.h"
#include "platform/mcp/TransportRequest.h"
#include "platform/mcp/ValidationPipeline.h"

namespace orvanta::platform::mcp {

// Owned by its session; the HTTP exchanges writing its streams may hold
// those after it has gone, so a stream reaches it only while it is open.
class SessionTransport {
public:
    using SessionIDGenerator = std::function<std::string()>;

    static std::unique_ptr<SessionTransport> make(SessionIDGenerator makeSessionID, ValidationPipeline validation,
                                                  std::optional<int> retryIntervalMs);

    SessionTransport(const SessionTransport&) = delete;
    SessionTransport& operator=(const SessionTransport&) = delete;
    // Finishes the streams still open, as disconnect() does.
    ~SessionTransport();

    // Never fails: refusals are error answers. The accepted message is
    // handed to the server before this returns.
    TransportAnswer handleRequest(TransportRequest request);
    // Terminates the transport as DELETE does and finishes its open streams.
    void disconnect();

    [[nodiscard]] std::optional<std::string> sessionID() const;

private:
    friend class Server;
    using MessageSink = std::function<void(nlohmann::json message)>;
    // The server object's side: where the accepted messages go (nowhere once
    // the server lets go), and how the server's own messages reach the client.
    void attach(MessageSink sink);
    Expected<void, ProtocolError> send(const nlohmann::json& message);
    // The response to request `id`, already written.
    Expected<void, ProtocolError> sendResponse(const nlohmann::json& id, std::string text);

    SessionTransport(SessionIDGenerator makeSessionID, ValidationPipeline validation,
                     std::optional<int> retryIntervalMs);

    [[nodiscard]] const std::optional<std::string>& currentSessionID() const { return sessionID_; }
    [[nodiscard]] TransportAnswer refuse(int status, ProtocolError::Kind kind, std::string detail,
                                         std::vector<std::pair<std::string, std::string>> extra = {}) const;
    [[nodiscard]] TransportAnswer plainAnswer(TransportAnswer::Kind kind, int status) const;
    [[nodiscard]] TransportAnswer streamAnswer(std::shared_ptr<EventStream> stream) const;
    TransportAnswer handle(TransportRequest& request);
    TransportAnswer handlePost(TransportRequest& request);
    TransportAnswer handleGet(const TransportRequest& request);
    TransportAnswer replay(const TransportRequest& request, std::string_view lastEventID);
    TransportAnswer handleDelete(const TransportRequest& request);
    void terminate();
    Expected<void, ProtocolError> sendText(const std::string& streamID, std::string text, bool isResponse);
    // The consumer gave up on a stream (its peer went away): like a failed write,
    // the stream is over and its slot free; later messages stay stored for replay.
    void streamCancelled(const EventStream* stream);
    std::shared_ptr<EventStream> openStream();
    std::string nextEventID(const std::string& streamID);
    void sendPriming(EventStream& stream, const std::string& streamID, const std::string& version);
    void deliver(nlohmann::json message);

    const SessionIDGenerator makeSessionID_;
    const ValidationPipeline validation_;
    const std::optional<int> retryIntervalMs_;
    std::optional<std::string> sessionID_;
    bool terminated_ = false;
    std::map<std::string, std::shared_ptr<EventStream>> requestStreams_;  // by request id text
    std::shared_ptr<EventStream> standaloneStream_;
    EventStore events_;
    std::uint64_t eventCounter_ = 0;
    MessageSink sink_;
};

}  // namespace orvanta::platform::mcp
