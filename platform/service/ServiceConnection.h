#pragma once
// A connection of a local service: messages of named values over a
// Unix-domain socket, framed as ServiceFrame.h describes.
//
// Everything runs on the executor the connection was made with: handlers are
// called there, and every member function must be called there.
//
// Lifecycle: a connection does nothing until resume(). A client connection
// connects then (lazily: a missing service shows as the failure of the first
// message). A connection ends once, for good, and its event handler then
// gets the error, once, and is not called again:
//   invalid      could not connect, refused peer, cancelled, broken framing,
//                a bound passed, or (on the listening side) the peer went away
//   interrupted  the service a client connection had reached went away
// Messages sent after the end are dropped. The connection keeps no table of
// requests: a reply reaches the event handler as a message whose replyTo()
// names the request it answers.
//
// Bounds, so that peers cannot grow this process's memory: at most
// maxQueuedBytes wait to be written to a peer (one that stops reading has its
// connection ended), and a frame begun must gain a byte at least every
// frameByteTimeout; an idle connection has no deadline. Bytes are read into
// one buffer shared by the loop's connections and only a partial frame is
// kept, in a buffer that grows as its bytes arrive. Past maxUnfinishedBytes
// held in the partial frames of all the loop's connections, only the one
// with the largest reads on; the others wait (and so do their deadlines)
// until frames finish or end.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/LoopEvent.h"
#include "platform/service/ServiceFrame.h"

namespace orvanta::platform {

enum class ServiceConnectionError { invalid, interrupted };

// The error's description, as logged and shown after "connection error: ".
[[nodiscard]] std::string_view describe(ServiceConnectionError error);

class ServiceConnection;

struct ServiceConnectionLimits {
    std::size_t maxQueuedBytes = 32u * 1024 * 1024;
    std::chrono::steady_clock::duration frameByteTimeout = std::chrono::seconds(10);
    std::size_t maxUnfinishedBytes = 32u * 1024 * 1024;
};

// A message: the values to send, or a received message with what its reply
// needs.
class ServiceMessage {
public:
    ServiceMessage() = default;

    [[nodiscard]] const ServiceDictionary& body() const { return frame_.body; }
    [[nodiscard]] ServiceDictionary& body() { return frame_.body; }

    // An empty reply to this received message, or nothing when its sender
    // does not wait for one.
    [[nodiscard]] std::optional<ServiceMessage> makeReply() const;
    // The id of the request a received reply answers; 0 for a request.
    [[nodiscard]] std::uint64_t replyTo() const { return frame_.replyTo; }
    // The connection the message arrived on, while it exists.
    [[nodiscard]] std::shared_ptr<ServiceConnection> remoteConnection() const { return remote_.lock(); }

private:
    friend class ServiceConnection;

    ServiceFrame frame_;  // as received, or as it will be sent
    std::weak_ptr<ServiceConnection> remote_;
};

using ServiceEvent = std::variant<ServiceMessage, ServiceConnectionError>;
using ServiceEventHandler = std::function<void(ServiceEvent)>;

class ServiceConnection : public std::enable_shared_from_this<ServiceConnection> {
public:
    using Socket = asio::local::stream_protocol::socket;

    // A client connection to the named service's socket (serviceSocketPath()).
    [[nodiscard]] static std::shared_ptr<ServiceConnection> toService(asio::any_io_executor executor,
                                                                      std::string_view serviceName);
    // A client connection to the socket at `path`.
    [[nodiscard]] static std::shared_ptr<ServiceConnection> toPath(asio::any_io_executor executor,
                                                                   std::filesystem::path path);
    // A connection the listener accepted (its peer already checked).
    [[nodiscard]] static std::shared_ptr<ServiceConnection> accepted(Socket socket, ServiceConnectionLimits limits);

    ~ServiceConnection();
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;

    void setEventHandler(ServiceEventHandler handler) { eventHandler_ = std::move(handler); }
    void resume();

    // Sends without waiting for a reply (a reply made by makeReply() goes
    // this way).
    void send(ServiceMessage message);
    // Sends a request under `id` (from makeMessageID()); its reply, if one
    // comes, reaches the event handler. False when nothing was sent: the
    // connection has ended, or the message is too large to frame.
    bool sendRequest(ServiceMessage message, std::uint64_t id);
    // An id for a message to send: never given twice in the process, so it
    // also tells apart the messages of different connections.
    [[nodiscard]] static std::uint64_t makeMessageID() { return nextID_.fetch_add(1, std::memory_order_relaxed); }

    // Ends the connection (invalid); the handler hears of it afterwards, not
    // from within this call.
    void cancel();

    [[nodiscard]] asio::any_io_executor executor() { return socket_.get_executor(); }
    // The bytes of partial frames this thread's connections hold.
    [[nodiscard]] static std::size_t unfinishedBytes();

private:
    enum class Phase { idle, connecting, open, ended };

    ServiceConnection(Socket socket, std::filesystem::path path, bool isClient, ServiceConnectionLimits limits);

    asio::awaitable<void> connect();
    void open();
    asio::awaitable<void> readLoop();
    // False when the connection ended meanwhile.
    bool readAvailable();
    asio::awaitable<void> watchPartialFrame();
    // Charges the bytes of this connection's partial frame to the loop's
    // budget, waking connections that wait for room when it shrinks.
    void chargeUnfinished(std::size_t bytes);
    [[nodiscard]] bool mustWaitForRoom() const;
    void startWriting();
    void writeQueued();
    bool enqueue(ServiceMessage& message, bool wantsReply, std::uint64_t id);
    void receive(ServiceFrame frame);
    void end(ServiceConnectionError error);

    Socket socket_;
    std::filesystem::path path_;  // a client's service socket; empty when it could not be placed
    bool isClient_;
    ServiceConnectionLimits limits_;
    Phase phase_ = Phase::idle;
    bool writing_ = false;
    bool watchingFrame_ = false;
    static inline std::atomic<std::uint64_t> nextID_{1};
    std::deque<std::string> outbox_;
    std::size_t queuedBytes_ = 0;
    std::chrono::steady_clock::time_point lastByte_;
    asio::steady_timer frameTimer_;
    std::size_t chargedBytes_ = 0;
    bool waitingForRoom_ = false;
    LoopEvent roomMade_;
    ServiceEventHandler eventHandler_;
    ServiceFrameDecoder decoder_;
};

}  // namespace orvanta::platform
