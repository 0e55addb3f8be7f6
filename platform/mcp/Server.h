#pragma once
// A JSON-RPC 2.0 MCP server object: answers initialize and ping itself and
// hands other methods to the handlers installed on it.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/steady_timer.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Expected.h"
#include "platform/LoopEvent.h"
#include "platform/mcp/ProtocolError.h"
#include "platform/mcp/WrittenJSON.h"

namespace orvanta::platform::mcp {

class SessionTransport;

struct ServerInfo {
    std::string name;
    std::string version;
};

// Owned by its session, beside its transport, which must outlive it. A
// started server is stopped (and the stop awaited) before it goes: the
// coroutines answering its messages refer to it until the stop has seen
// each of them end.
class Server {
public:
    // The method's "params" as sent (an empty object when absent or null) to its
    // result. Checking their shape, e.g. that tools/call names a tool, is the
    // handler's job. A handler that throws is answered with an internal error.
    // A result already written as text goes into the response as it is.
    using RequestHandler =
        std::function<asio::awaitable<Expected<WrittenJSON, ProtocolError>>(nlohmann::json params)>;

    // `capabilities` is the "capabilities" object of the initialize result;
    // `executor` is the event loop, where requests are answered.
    // Non-strict: requests before initialize are answered all the same.
    static std::unique_ptr<Server> make(asio::any_io_executor executor, ServerInfo info,
                                        nlohmann::json capabilities);

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    // Lets go of the transport, which reads for it no more.
    ~Server();

    // Install before start(); a second handler for a method replaces the first.
    // A handler answering a call is not copied, so it is never replaced while
    // one is under way.
    void setRequestHandler(std::string method, RequestHandler handler);

    // Sends a notification to the client on the transport's standalone stream
    // (stored for replay when none is open).
    Expected<void, ProtocolError> notify(std::string method, nlohmann::json params);

    // Starts answering the messages the transport accepts, each in a
    // coroutine of its own on the executor.
    Expected<void, std::string> start(SessionTransport& transport);
    // Stops reading, answers the requests still waiting, then disconnects the
    // transport. A tools/call still running is cancelled and its own answer
    // to the cancellation (a failure result) is sent; any other request
    // without a response gets stoppingError(). It sends no requests of its
    // own, so there are none to fail. Returns once every coroutine answering
    // a message has ended. A second stop returns at once.
    asio::awaitable<void> stop();

    // "Internal error: The MCP HTTP server is stopping."
    [[nodiscard]] static ProtocolError stoppingError();

private:
    using Outcome = Expected<WrittenJSON, ProtocolError>;
    struct WrittenResponse {
        nlohmann::json id;
        std::string text;
    };
    // A message being answered: what a stop needs to answer it or cancel it.
    struct Call {
        nlohmann::json id;  // null for a notification or a response: nothing to answer
        bool isToolCall = false;
        bool answered = false;
        std::shared_ptr<asio::cancellation_signal> cancel;
    };

    Server(asio::any_io_executor executor, ServerInfo info, nlohmann::json capabilities);

    Outcome initialize(const nlohmann::json& params);
    asio::awaitable<Outcome> outcomeFor(const std::string& method, nlohmann::json params);
    // The response of a request; nothing for a notification or a response.
    asio::awaitable<std::optional<WrittenResponse>> respond(nlohmann::json message);
    // One coroutine per message, so a slow handler holds up no other
    // request; each can be cancelled by a stop.
    void receive(nlohmann::json message);
    asio::awaitable<void> answer(nlohmann::json message, std::uint64_t key);
    void callEnded(std::uint64_t key);
    void answerWithStoppingError(Call& call);

    const asio::any_io_executor executor_;
    const ServerInfo info_;
    const nlohmann::json capabilities_;
    std::map<std::string, RequestHandler, std::less<>> handlers_;
    bool initialized_ = false;
    bool started_ = false;
    bool stopping_ = false;  // reads no more messages
    bool stopped_ = false;   // the transport is let go
    SessionTransport* transport_ = nullptr;  // its session's, which outlives it
    std::map<std::uint64_t, Call> calls_;
    std::uint64_t callCounter_ = 0;
    // Set once a stopping server has no call left; the stop's wait for the
    // cancelled calls, cut short when that happens.
    LoopEvent callsEnded_;
    asio::steady_timer* cancelledCallsWait_ = nullptr;
};

}  // namespace orvanta::platform::mcp
