#include "platform/mcp/SessionTransport.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/json/ASCIIText.h"
#include "platform/mcp/EventFrame.h"
#include "platform/mcp/EventStore.h"
#include "platform/mcp/JSONRPCCodec.h"

namespace orvanta::platform::mcp {

namespace {

using nlohmann::json;
using Kind = ProtocolError::Kind;
using Headers = std::vector<std::pair<std::string, std::string>>;

const std::string standaloneStreamID = "_GET_stream";
// Streams of older protocol versions start without a priming event.
const std::string firstPrimingVersion = "2025-03-26";

bool isValidSessionID(const std::string& id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) { return c >= 0x21 && c <= 0x7E; });
}

}  // namespace

struct SessionTransport::State : std::enable_shared_from_this<State> {
    State(SessionIDGenerator generator, ValidationPipeline pipeline, std::optional<int> retry)
        : makeSessionID(std::move(generator)), validation(pipeline), retryIntervalMs(retry) {}

    SessionIDGenerator makeSessionID;
    ValidationPipeline validation;
    std::optional<int> retryIntervalMs;
    std::optional<std::string> sessionID;
    bool terminated = false;
    std::map<std::string, std::shared_ptr<EventStream>> requestStreams;  // by request id text
    std::shared_ptr<EventStream> standaloneStream;
    EventStore events;
    std::uint64_t eventCounter = 0;
    MessageSink sink;

    const std::optional<std::string>& currentSessionID() const { return sessionID; }

    TransportAnswer refuse(int status, Kind kind, std::string detail, Headers extra = {}) const {
        return TransportAnswer::error(status, ProtocolError{kind, std::move(detail)}, currentSessionID(),
                                      std::move(extra));
    }

    TransportAnswer plainAnswer(TransportAnswer::Kind kind, int status) const {
        TransportAnswer answer;
        answer.kind = kind;
        answer.status = status;
        if (sessionID) {
            answer.headers.emplace_back("MCP-Session-Id", *sessionID);
        }
        return answer;
    }

    TransportAnswer streamAnswer(std::shared_ptr<EventStream> stream) const {
        TransportAnswer answer;
        answer.kind = TransportAnswer::Kind::stream;
        answer.status = 200;
        answer.headers = {
            {"Content-Type", "text/event-stream"},
            {"Cache-Control", "no-cache, no-transform"},
            {"Connection", "keep-alive"},
        };
        if (sessionID) {
            answer.headers.emplace_back("MCP-Session-Id", *sessionID);
        }
        answer.stream = std::move(stream);
        return answer;
    }

    TransportAnswer handle(TransportRequest& request) {
        if (terminated) {
            return refuse(404, Kind::invalidRequest, "Not Found: Session has been terminated");
        }
        const auto method = upperASCIICased(request.method);
        if (method == "POST") {
            return handlePost(request);
        }
        if (method == "GET") {
            return handleGet(request);
        }
        if (method == "DELETE") {
            return handleDelete(request);
        }
        return refuse(405, Kind::invalidRequest, "Method Not Allowed", {{"Allow", "GET, POST, DELETE"}});
    }

    TransportAnswer handlePost(TransportRequest& request) {
        if (!request.body || request.body->empty()) {
            return refuse(400, Kind::parseError, "Empty request body");
        }
        auto message = request.takeMessage();
        const auto kind = message ? classifyMessage(*message) : std::nullopt;
        if (!kind) {
            return refuse(400, Kind::parseError, "Invalid JSON-RPC message");
        }
        const bool isInitialize = *kind == MessageKind::request && (*message)["method"] == "initialize";
        if (auto refusal = validation.validate(request, {"POST", currentSessionID(), isInitialize})) {
            return std::move(*refusal);
        }
        if (isInitialize) {
            if (currentSessionID()) {
                return refuse(400, Kind::invalidRequest, "Bad Request: Session already initialized");
            }
            auto id = makeSessionID ? makeSessionID() : std::string();
            if (!isValidSessionID(id)) {
                return TransportAnswer::error(500,
                                              ProtocolError{Kind::internalError, "Internal error: Invalid session ID generated"});
            }
            sessionID = std::move(id);
        }
        if (*kind != MessageKind::request) {
            deliver(std::move(*message));
            return plainAnswer(TransportAnswer::Kind::accepted, 202);
        }

        auto streamID = *requestIDText((*message)["id"]);
        auto stream = openStream();
        if (auto previous = requestStreams.find(streamID); previous != requestStreams.end()) {
            previous->second->finish();  // a client reusing a pending id loses the older stream
        }
        requestStreams[streamID] = stream;
        sendPriming(*stream, streamID, postVersion(request, *message, isInitialize));
        deliver(std::move(*message));
        return streamAnswer(std::move(stream));
    }

    TransportAnswer handleGet(const TransportRequest& request) {
        if (auto refusal = validation.validate(request, {"GET", currentSessionID(), false})) {
            return std::move(*refusal);
        }
        if (const auto lastEventID = request.header("Last-Event-ID")) {
            return replay(request, *lastEventID);
        }
        if (standaloneStream) {
            return refuse(409, Kind::invalidRequest, "Conflict: Only one SSE stream is allowed per session");
        }
        standaloneStream = openStream();
        sendPriming(*standaloneStream, standaloneStreamID, headerVersion(request));
        return streamAnswer(standaloneStream);
    }

    TransportAnswer replay(const TransportRequest& request, const std::string& lastEventID) {
        auto stored = events.replayAfter(lastEventID);
        if (!stored) {
            return refuse(400, Kind::invalidRequest, "Invalid Last-Event-ID");
        }
        auto stream = openStream();
        // A request stream ends with its response; once that has been replayed
        // there is nothing left to wait for.
        bool answered = stored->namedResponse;
        for (const auto& event : stored->events) {
            if (answered) {
                break;
            }
            stream->yield(formatEvent(event.eventID, std::nullopt, *event.message));
            answered = event.isResponse;
        }
        if (answered) {
            stream->finish();
            return streamAnswer(std::move(stream));
        }
        auto& slot = stored->streamID == standaloneStreamID ? standaloneStream : requestStreams[stored->streamID];
        if (slot) {
            slot->finish();
        }
        slot = stream;
        sendPriming(*stream, stored->streamID, headerVersion(request));
        return streamAnswer(std::move(stream));
    }

    TransportAnswer handleDelete(const TransportRequest& request) {
        if (auto refusal = validation.validate(request, {"DELETE", currentSessionID(), false})) {
            return std::move(*refusal);
        }
        terminate();
        return plainAnswer(TransportAnswer::Kind::ok, 200);
    }

    void terminate() {
        terminated = true;
        for (auto& [id, stream] : requestStreams) {
            stream->finish();
        }
        requestStreams.clear();
        if (standaloneStream) {
            standaloneStream->finish();
            standaloneStream.reset();
        }
        sink = nullptr;
    }

    Expected<void, ProtocolError> send(const json& message) {
        if (classifyMessage(message) == MessageKind::response) {
            return sendResponse(message["id"], writeJSON(message));
        }
        return sendText(standaloneStreamID, writeJSON(message), false);
    }

    Expected<void, ProtocolError> sendResponse(const json& id, std::string text) {
        return sendText(*requestIDText(id), std::move(text), true);
    }

    Expected<void, ProtocolError> sendText(const std::string& streamID, std::string text, bool isResponse) {
        if (terminated) {
            return unexpected(ProtocolError{Kind::connectionClosed, std::nullopt});
        }
        const auto eventID = nextEventID(streamID);
        auto frame = formatEvent(eventID, std::nullopt, text);
        events.append({streamID, eventID, std::move(text), isResponse});
        // With no stream open the message stays stored for replay.
        if (!isResponse) {
            if (standaloneStream) {
                standaloneStream->yield(std::move(frame));
            }
            return {};
        }
        if (const auto it = requestStreams.find(streamID); it != requestStreams.end()) {
            it->second->yield(std::move(frame));
            it->second->finish();
            requestStreams.erase(it);
        }
        return {};
    }

    // The consumer gave up on a stream (its peer went away): like a failed write,
    // the stream is over and its slot free; later messages stay stored for replay.
    void streamCancelled(const std::shared_ptr<EventStream>& stream) {
        if (standaloneStream == stream) {
            standaloneStream.reset();
        }
        for (auto it = requestStreams.begin(); it != requestStreams.end(); ++it) {
            if (it->second == stream) {
                requestStreams.erase(it);
                break;
            }
        }
    }

    std::shared_ptr<EventStream> openStream() {
        auto stream = EventStream::make();
        stream->onCancel([weakState = weak_from_this(), weakStream = std::weak_ptr<EventStream>(stream)] {
            auto state = weakState.lock();
            auto cancelled = weakStream.lock();
            if (state && cancelled) {
                state->streamCancelled(cancelled);
            }
        });
        return stream;
    }

    std::string nextEventID(const std::string& streamID) { return streamID + "_" + std::to_string(++eventCounter); }

    void sendPriming(EventStream& stream, const std::string& streamID, const std::string& version) {
        if (version < firstPrimingVersion) {
            return;
        }
        auto eventID = nextEventID(streamID);
        stream.yield(formatEvent(eventID, retryIntervalMs, ""));
        events.append({streamID, std::move(eventID), std::nullopt, false});
    }

    static std::string headerVersion(const TransportRequest& request) {
        return request.header("MCP-Protocol-Version").value_or(latestProtocolVersion());
    }

    static std::string postVersion(const TransportRequest& request, const json& message, bool isInitialize) {
        if (isInitialize) {
            const auto params = message.find("params");
            if (params != message.end() && params->is_object()) {
                const auto version = params->find("protocolVersion");
                if (version != params->end() && version->is_string()) {
                    return version->get<std::string>();
                }
            }
        }
        return headerVersion(request);
    }

    void deliver(json message) {
        if (sink) {
            sink(std::move(message));
        }
    }
};

std::shared_ptr<SessionTransport> SessionTransport::make(SessionIDGenerator makeSessionID,
                                                         ValidationPipeline validation,
                                                         std::optional<int> retryIntervalMs) {
    auto transport = std::shared_ptr<SessionTransport>(new SessionTransport());
    transport->state_ = std::make_shared<State>(std::move(makeSessionID), validation, retryIntervalMs);
    return transport;
}

TransportAnswer SessionTransport::handleRequest(TransportRequest request) { return state_->handle(request); }

void SessionTransport::disconnect() { state_->terminate(); }

std::optional<std::string> SessionTransport::sessionID() const { return state_->sessionID; }

void SessionTransport::attach(MessageSink sink) {
    if (!state_->terminated) {
        state_->sink = std::move(sink);
    }
}

Expected<void, ProtocolError> SessionTransport::send(const nlohmann::json& message) { return state_->send(message); }

Expected<void, ProtocolError> SessionTransport::sendResponse(const nlohmann::json& id, std::string text) {
    return state_->sendResponse(id, std::move(text));
}

}  // namespace orvanta::platform::mcp
