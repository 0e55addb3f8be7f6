#pragma once
// One accepted connection: reads, feeds the decoder, hands the request parts
// to the handler and writes the responses, all on the event loop.
//
// Requests are handed on one at a time: after a request's end, parsing pauses
// and further bytes stay buffered until its response has ended. Reading goes
// on meanwhile, so a peer that goes away is noticed while a response is still
// being written. Refused requests get 400 or 413 and the connection closes,
// after the response in progress if there is one.
//
// Deadlines (HTTPServerSettings): one watch per connection sleeps on the
// clock until the current deadline and closes the connection once it has
// passed; moving a deadline is a plain assignment, the watch looks again
// when it wakes. It holds no reference to the connection.
//
// Memory: an idle connection holds no read buffer (reads wait for readiness
// and then read into the loop's one buffer); what is kept between reads and
// writes is bounded and released when the connection closes.

#include <asio/awaitable.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "platform/http/HTTPListener.h"
#include "platform/http/HTTPRequestDecoder.h"
#include "platform/http/HTTPResponseEncoder.h"

namespace orvanta::platform::http {

class HTTPServerConnection;

// The open connections of one listener, so that closing it can close them.
class ConnectionRoll {
public:
    void enroll(const std::shared_ptr<HTTPServerConnection>& connection);
    void leave(const HTTPServerConnection* connection, const asio::any_io_executor& loop);
    void closeAll();
    [[nodiscard]] std::size_t size() const { return members_.size(); }

private:
    std::unordered_map<const HTTPServerConnection*, std::weak_ptr<HTTPServerConnection>> members_;
};

// It is its decoder's sink: the request parts pass through it to the handler.
class HTTPServerConnection final : public std::enable_shared_from_this<HTTPServerConnection>,
                                   private HTTPRequestHandler {
public:
    // Serves `socket`; enrolled in `roll` until it closes.
    static void start(const std::shared_ptr<ConnectionRoll>& roll, asio::ip::tcp::socket socket,
                      const HTTPServerSettings& settings, const std::shared_ptr<Clock>& clock,
                      const HTTPHandlerFactory& makeHandler);

    HTTPServerConnection(std::weak_ptr<ConnectionRoll> roll, asio::ip::tcp::socket socket,
                         const HTTPServerSettings& settings, std::shared_ptr<Clock> clock);

    // Closes at once, as the server: the handler hears of it without a cause.
    // What was queued in this turn of the loop is still offered to the socket.
    void close();

    // The writer's work. Each completes once its bytes are queued, or, while
    // more than a little is queued, once the socket has taken enough of it;
    // a write that failed fails the calls after it.
    asio::awaitable<std::error_code> writeHead(HTTPResponseHead head);
    asio::awaitable<std::error_code> writeBody(std::string bytes);
    asio::awaitable<std::error_code> writeEnd();

private:
    // open: serving. closing: no more writes; flushing what is queued.
    // draining: sent everything, reading and discarding until the peer closes
    // (at most a few seconds and a byte cap), so that the last answer is not
    // destroyed by a reset. closed: socket gone.
    enum class Phase { open, closing, draining, closed };

    // The decoder's sink.
    void onHead(HTTPRequestHead head) override;
    void onBody(std::string_view bytes) override;
    void onEnd() override;

    // Deadlines.
    void startWatch();
    static asio::awaitable<void> watch(std::weak_ptr<HTTPServerConnection> weak, std::shared_ptr<Clock> clock,
                                       Clock::Duration longestSleep);
    // True when the deadline has passed and nothing is being written.
    [[nodiscard]] bool isPastDeadline() const;
    [[nodiscard]] bool isWriting() const { return writing_ || queued_ != flushed_; }
    void setDeadline(Clock::Duration timeout) { deadline_ = clock_->now() + timeout; }
    void closeForDeadline();
    void noteRequestBytes();

    void startReading();
    void readAvailable();
    void onRead(std::string_view bytes);
    void onReadFailed(std::error_code error);
    std::size_t parse(std::string_view bytes);
    void parsePending();
    bool finishExchange();
    void responseEnded();
    void refuse(HTTPRequestError error);
    // Runs `step` (handler callbacks included); one that throws closes the connection.
    template <class Step>
    bool guarded(Step&& step);

    void enqueue(std::string_view bytes);
    asio::awaitable<std::error_code> backlogDrained();
    void flush();
    void finishSending();
    void beginClose(std::string_view lastBytes);
    // `cause`: the read or write error, or none when the server closes.
    void closeNow(std::error_code cause);
    void notifyClosed(std::error_code cause);
    [[nodiscard]] std::error_code unusable() const;

    std::weak_ptr<ConnectionRoll> roll_;
    asio::ip::tcp::socket socket_;
    HTTPServerSettings settings_;
    std::shared_ptr<Clock> clock_;
    // When the connection closes unless something happens first; none while
    // the handler holds a request or a response is being written.
    std::optional<Clock::TimePoint> deadline_;
    bool headStarted_ = false;  // a byte of the next request's head has come
    std::shared_ptr<asio::cancellation_signal> stopWatch_;
    std::shared_ptr<HTTPRequestHandler> handler_;  // absent once told of the close
    Phase phase_ = Phase::open;

    // Reading and parsing.
    HTTPRequestDecoder decoder_;
    std::string pending_;  // received, not parsed yet
    bool reading_ = false;
    bool parsingPaused_ = false;
    bool peerFinished_ = false;
    std::uint64_t discarded_ = 0;  // read after the last answer, while closing
    std::optional<HTTPRequestError> heldError_;  // answered when the current response ends

    // The request being answered.
    HTTPRequestTraits request_;
    bool awaitingResponse_ = false;
    bool requestEnded_ = false;
    HTTPResponseEncoder encoder_;

    // Writing: one write in flight; what is queued meanwhile goes in the next.
    std::string outbox_;
    std::string inflight_;
    bool writing_ = false;
    bool flushPosted_ = false;
    std::uint64_t queued_ = 0;
    std::uint64_t flushed_ = 0;
    std::error_code writeError_;
    asio::steady_timer flushSignal_;
    asio::steady_timer drainDeadline_;
};

}  // namespace orvanta::platform::http
