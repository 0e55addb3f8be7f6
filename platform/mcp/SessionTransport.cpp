/*
 * Turns the HTTP requests of one MCP session into JSON-RPC messages for the attached sink, and
 * frames the server's outgoing messages as server-sent events. A POST that carries a request opens
 * a stream keyed by the text of the request's id. The response later sent for that id is written
 * into that stream and closes it. A GET opens the single standalone stream, which carries the
 * server's other messages. Every outgoing event is first appended to events_, so a GET with
 * Last-Event-ID can replay what a lost stream missed and take over its slot. DELETE, disconnect()
 * and destruction all terminate the transport: its streams are finished and the sink is dropped.
 */
#include "platform/mcp/SessionTransport.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/ASCIIText.h"
#include "platform/mcp/EventFrame.h"
#include "platform/mcp/EventStore.h"
#include "platform/mcp/JSONRPCCodec.h"

namespace orvanta::platform::mcp {

namespace {

using nlohmann::json;
using Kind = ProtocolError::Kind;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Stream key under which the standalone stream's events are stored; replay compares a stored key
// with it to choose the slot to take over.
const std::string standaloneStreamID = "_GET_stream";
// Streams of older protocol versions start without a priming event.
const std::string firstPrimingVersion = "2025-03-26";

// Only visible ASCII passes: "ab 12" fails at the space (0x20), and so does an empty id, which is
// what a missing generator yields.
bool isValidSessionID(const std::string& id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) { return c >= 0x21 && c <= 0x7E; });
}

// A missing header counts as the latest protocol version.
std::string headerVersion(const TransportRequest& request) {
    return std::string(request.header("MCP-Protocol-Version").value_or(latestProtocolVersion()));
}

// An initialize request states its version in params.protocolVersion, which takes precedence over
// the header; a missing or non-string value falls back to the header.
std::string postVersion(const TransportRequest& request, const json& message, bool isInitialize) {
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

}  // namespace

// The constructor is private, so make() builds the object with new rather than make_unique.
std::unique_ptr<SessionTransport> SessionTransport::make(SessionIDGenerator makeSessionID,
                                                         ValidationPipeline validation,
                                                         std::optional<int> retryIntervalMs) {
    return std::unique_ptr<SessionTransport>(
        new SessionTransport(std::move(makeSessionID), validation, retryIntervalMs));
}

SessionTransport::SessionTransport(SessionIDGenerator makeSessionID, ValidationPipeline validation,
                                   std::optional<int> retryIntervalMs)
    : makeSessionID_(std::move(makeSessionID)), validation_(validation), retryIntervalMs_(retryIntervalMs) {}

// Every stream with a cancellation handler (which refers to this transport)
// is in requestStreams_ or standaloneStream_; finishing them drops the handlers.
SessionTransport::~SessionTransport() { terminate(); }

// The request is taken by value so that handle() may move the message out of it.
TransportAnswer SessionTransport::handleRequest(TransportRequest request) { return handle(request); }

void SessionTransport::disconnect() { terminate(); }

std::optional<std::string> SessionTransport::sessionID() const { return sessionID_; }

// A call after termination is ignored, so a transport that has been let go never delivers again.
void SessionTransport::attach(MessageSink sink) {
    if (!terminated_) {
        sink_ = std::move(sink);
    }
}

TransportAnswer SessionTransport::refuse(int status, Kind kind, std::string detail, Headers extra) const {
    return TransportAnswer::error(status, ProtocolError{kind, std::move(detail)}, currentSessionID(),
                                  std::move(extra));
}

TransportAnswer SessionTransport::plainAnswer(TransportAnswer::Kind kind, int status) const {
    TransportAnswer answer;
    answer.kind = kind;
    answer.status = status;
    if (sessionID_) {
        answer.headers.emplace_back("MCP-Session-Id", *sessionID_);
    }
    return answer;
}

TransportAnswer SessionTransport::streamAnswer(std::shared_ptr<EventStream> stream) const {
    TransportAnswer answer;
    answer.kind = TransportAnswer::Kind::stream;
    answer.status = 200;
    answer.headers.reserve(4);
    answer.headers.emplace_back("Content-Type", "text/event-stream");
    answer.headers.emplace_back("Cache-Control", "no-cache, no-transform");
    answer.headers.emplace_back("Connection", "keep-alive");
    if (sessionID_) {
        answer.headers.emplace_back("MCP-Session-Id", *sessionID_);
    }
    answer.stream = std::move(stream);
    return answer;
}

// A terminated session answers 404 to every method; the method name is compared case-blind, so
// "post" is handled as POST.
TransportAnswer SessionTransport::handle(TransportRequest& request) {
    if (terminated_) {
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

TransportAnswer SessionTransport::handlePost(TransportRequest& request) {
    if (!request.body || request.body->empty()) {
        return refuse(400, Kind::parseError, "Empty request body");
    }
    auto message = request.takeMessage();
    // An absent message and one that classifyMessage rejects both get the same 400.
    const auto kind = message ? classifyMessage(*message) : std::nullopt;
    if (!kind) {
        return refuse(400, Kind::parseError, "Invalid JSON-RPC message");
    }
    // A request's method is a string (classifyMessage): compared in place.
    const bool isInitialize =
        *kind == MessageKind::request && message->at("method").get_ref<const std::string&>() == "initialize";
    // Validation sees the session id as it is before this request, so for initialize it sees none.
    if (auto refusal = validation_.validate(request, {"POST", currentSessionID(), isInitialize})) {
        return std::move(*refusal);
    }
    if (isInitialize) {
        if (currentSessionID()) {
            return refuse(400, Kind::invalidRequest, "Bad Request: Session already initialized");
        }
        // A missing generator gives an empty id, which fails the check and yields a 500 that
        // carries no session header.
        auto id = makeSessionID_ ? makeSessionID_() : std::string();
        if (!isValidSessionID(id)) {
            return TransportAnswer::error(500,
                                          ProtocolError{Kind::internalError, "Internal error: Invalid session ID generated"});
        }
        // The id is set before the answer is built, so the initialize stream already carries
        // MCP-Session-Id.
        sessionID_ = std::move(id);
    }
    // Notifications and responses need no stream: they are handed over and answered with 202.
    if (*kind != MessageKind::request) {
        deliver(std::move(*message));
        return plainAnswer(TransportAnswer::Kind::accepted, 202);
    }

    // classifyMessage accepted this as a request, so its id has a text form, which becomes the
    // stream key.
    auto streamID = *requestIDText((*message)["id"]);
    auto stream = openStream();
    if (auto previous = requestStreams_.find(streamID); previous != requestStreams_.end()) {
        previous->second->finish();  // a client reusing a pending id loses the older stream
    }
    // The stream is registered and primed before delivery, so the priming event's id comes before
    // the response's, and any response sent for this id finds the stream.
    requestStreams_[streamID] = stream;
    sendPriming(*stream, streamID, postVersion(request, *message, isInitialize));
    deliver(std::move(*message));
    return streamAnswer(std::move(stream));
}

TransportAnswer SessionTransport::handleGet(const TransportRequest& request) {
    if (auto refusal = validation_.validate(request, {"GET", currentSessionID(), false})) {
        return std::move(*refusal);
    }
    // With Last-Event-ID this is a resumption, not a new standalone stream, so the one-stream
    // limit below does not apply to it.
    if (const auto lastEventID = request.header("Last-Event-ID")) {
        return replay(request, *lastEventID);
    }
    if (standaloneStream_) {
        return refuse(409, Kind::invalidRequest, "Conflict: Only one SSE stream is allowed per session");
    }
    standaloneStream_ = openStream();
    sendPriming(*standaloneStream_, standaloneStreamID, headerVersion(request));
    return streamAnswer(standaloneStream_);
}

// Example: if the events stored after the named one are a notification and then the response, both
// are written and the stream is finished at once. If no response is among them, the new stream
// takes over the old slot and waits for more.
TransportAnswer SessionTransport::replay(const TransportRequest& request, std::string_view lastEventID) {
    auto stored = events_.replayAfter(lastEventID);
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
    // operator[] recreates the slot of a request stream that has already closed, so a response
    // sent later reaches the resumed stream.
    auto& slot = stored->streamID == standaloneStreamID ? standaloneStream_ : requestStreams_[stored->streamID];
    if (slot) {
        // The superseded stream is finished, which keeps one live stream per key.
        slot->finish();
    }
    slot = stream;
    // Unlike a fresh POST, the priming event here follows the replayed events and takes its
    // version from the header.
    sendPriming(*stream, stored->streamID, headerVersion(request));
    return streamAnswer(std::move(stream));
}

TransportAnswer SessionTransport::handleDelete(const TransportRequest& request) {
    if (auto refusal = validation_.validate(request, {"DELETE", currentSessionID(), false})) {
        return std::move(*refusal);
    }
    // sessionID_ is kept, so the 200 answer still names the session.
    terminate();
    return plainAnswer(TransportAnswer::Kind::ok, 200);
}

void SessionTransport::terminate() {
    // Once this flag is set, every later request gets 404 and every send fails with
    // connectionClosed; a second call finds no streams and only clears the sink again.
    terminated_ = true;
    for (auto& [id, stream] : requestStreams_) {
        stream->finish();
    }
    requestStreams_.clear();
    if (standaloneStream_) {
        standaloneStream_->finish();
        standaloneStream_.reset();
    }
    // After the sink is dropped, messages that reach deliver() go nowhere.
    sink_ = nullptr;
}

Expected<void, ProtocolError> SessionTransport::send(const json& message) {
    // Responses go to their request's stream; requests and notifications from the server go to the
    // standalone stream.
    if (classifyMessage(message) == MessageKind::response) {
        return sendResponse(message["id"], writeJSON(message));
    }
    return sendText(standaloneStreamID, writeJSON(message), false);
}

Expected<void, ProtocolError> SessionTransport::sendResponse(const json& id, std::string text) {
    // This dereferences requestIDText's result, so `id` must be a request id that it can render.
    return sendText(*requestIDText(id), std::move(text), true);
}

Expected<void, ProtocolError> SessionTransport::sendText(const std::string& streamID, std::string text, bool isResponse) {
    if (terminated_) {
        return unexpected(ProtocolError{Kind::connectionClosed, std::nullopt});
    }
    const auto eventID = nextEventID(streamID);
    auto frame = formatEvent(eventID, std::nullopt, text);
    // The event is appended before any write, so the store holds events in the order their ids
    // were issued.
    events_.append({streamID, eventID, std::move(text), isResponse});
    // With no stream open the message stays stored for replay.
    if (!isResponse) {
        if (standaloneStream_) {
            standaloneStream_->yield(std::move(frame));
        }
        return {};
    }
    // A response ends its stream: it is written, the stream is finished, and the entry is removed,
    // so a second response for the same id is only stored.
    if (const auto it = requestStreams_.find(streamID); it != requestStreams_.end()) {
        it->second->yield(std::move(frame));
        it->second->finish();
        requestStreams_.erase(it);
    }
    return {};
}

// Matching is by address only; each stream is placed in one slot, hence the break.
void SessionTransport::streamCancelled(const EventStream* stream) {
    if (standaloneStream_.get() == stream) {
        standaloneStream_.reset();
    }
    for (auto it = requestStreams_.begin(); it != requestStreams_.end(); ++it) {
        if (it->second.get() == stream) {
            requestStreams_.erase(it);
            break;
        }
    }
}

std::shared_ptr<EventStream> SessionTransport::openStream() {
    auto stream = EventStream::make();
    // The stream runs its handler from its own cancel(), so it is alive then;
    // two pointers fit the handler in place, without an allocation.
    stream->onCancel([this, cancelled = stream.get()] { streamCancelled(cancelled); });
    return stream;
}

// One counter serves all streams, which keeps ids unique within the session. With the counter at
// 4, stream "7" gets "7_5", and the next standalone event gets "_GET_stream_6".
std::string SessionTransport::nextEventID(const std::string& streamID) {
    return streamID + "_" + std::to_string(++eventCounter_);
}

void SessionTransport::sendPriming(EventStream& stream, const std::string& streamID, const std::string& version) {
    // The versions compare as date strings: "2024-11-05" < "2025-03-26", so an older client gets
    // no priming event.
    if (version < firstPrimingVersion) {
        return;
    }
    auto eventID = nextEventID(streamID);
    // The priming event has empty data and carries the retry interval. It is stored without a
    // message and not as a response, so a client that has seen only this event can still resume
    // from its id.
    stream.yield(formatEvent(eventID, retryIntervalMs_, ""));
    events_.append({streamID, std::move(eventID), std::nullopt, false});
}

void SessionTransport::deliver(json message) {
    // Without a sink (before attach or after terminate), the message is dropped.
    if (sink_) {
        sink_(std::move(message));
    }
}

}  // namespace orvanta::platform::mcp
