#pragma once
// One accepted connection, served by one coroutine: read a request (under a
// deadline), let the handler answer it, repeat; then send the last bytes and
// close. Refused requests get 400 or 413 and the connection closes; since the
// next request is read only after the response in progress, the refusal
// always comes after it.
//
// Deadlines (HTTPServerSettings): a watch beside the coroutine sleeps on the
// clock until the current deadline and closes the connection once it has
// passed; moving a deadline is a plain assignment, the watch looks again
// when it wakes. While the handler holds a request there is none.
//
// Memory: an idle connection holds no read buffer (reads wait for readiness
// and then read into the loop's one buffer); what is kept between reads and
// writes is bounded and released when the connection closes.

#include <asio/awaitable.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/ip/tcp.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/Clock.h"
#include "platform/LoopEvent.h"
#include "platform/http/HTTPConnection.h"
#include "platform/http/HTTPRequestDecoder.h"
#include "platform/http/HTTPResponseEncoder.h"
#include "platform/http/HTTPServerSettings.h"

namespace orvanta::platform::http {

// It is its decoder's sink (the request parts pass through it to the
// handler) and the handler's writer.
class HTTPServerConnection final : public HTTPResponseWriter, private HTTPRequestSink {
public:
    // `settings` and `clock` outlive the connection. Its idle time counts
    // from here, before its handler is made.
    HTTPServerConnection(asio::ip::tcp::socket socket, const HTTPServerSettings& settings, Clock& clock,
                         const HTTPHandlerFactory& makeHandler);

    // Serves until the connection has closed; once it returns nothing refers
    // to the connection any more.
    asio::awaitable<void> run();

    // Closes after the response in progress and its last bytes (at once when
    // there is none); no further request is read.
    void closeWhenIdle();
    // Closes at once, as the server: the handler hears of it without a cause.
    // What is queued is still offered to the socket once.
    void close();

    asio::awaitable<std::error_code> writeHead(HTTPResponseHead head) override;
    asio::awaitable<std::error_code> writeBody(std::string bytes) override;
    asio::awaitable<std::error_code> writeEnd() override;

private:
    // reading: waiting for or reading a request. responding: the handler
    // holds one. closing: no more writes; sending what is queued, then
    // draining. closed: socket gone.
    enum class Phase { reading, responding, closing, closed };
    // Which read deadline runs: a next request may come (idle), a head has
    // begun, or a body is arriving.
    enum class Awaiting { request, head, body };

    asio::awaitable<void> serve();
    // True once a request has ended; false when the connection is to close.
    asio::awaitable<bool> readRequest();
    asio::awaitable<void> answer();
    // Sends `lastBytes` after what is queued, then half-closes and reads
    // until the peer closes too (bounded), so that the last answer is not
    // destroyed by a reset, and closes.
    asio::awaitable<void> finish(std::string_view lastBytes);
    asio::awaitable<void> discardUntilPeerCloses();
    asio::awaitable<void> watchDeadlines();

    // The decoder's sink.
    void onHead(HTTPRequestHead head) override;
    void onBody(std::string_view bytes) override;
    void onEnd() override;

    // Reads what the socket has into the loop's buffer; empty when it had
    // nothing after all. A failure closes the connection.
    std::optional<std::string_view> readAvailable();
    void parse(std::string_view bytes);
    void noteRequestBytes();
    // Closes when the deadline has passed and nothing is under way.
    bool closeIfPastDeadline();
    void setDeadline(Clock::Duration timeout) { deadline_ = clock_.now() + timeout; }

    // While a response is written, what the peer sends is kept (bounded) and
    // its leaving is noticed.
    void watchPeer();

    [[nodiscard]] std::error_code unusable() const;
    void enqueue(std::string_view bytes);
    // Starts sending what the outbox holds, unless a send is under way.
    void sendSoon();
    // A writer waits for the socket while this holds, and goes on at once
    // otherwise (an inline check: most writes never wait).
    [[nodiscard]] bool backlogFull() const;
    // What a write that was queued reports: the write error, if any.
    [[nodiscard]] std::error_code writeOutcome() const;
    void sendOutbox();
    // Ends serving after the current step, without a cause for the handler.
    void beginClose();
    // `cause`: the read or write error, or none when the server closes.
    void closeNow(std::error_code cause);

    asio::ip::tcp::socket socket_;
    const HTTPServerSettings& settings_;
    Clock& clock_;
    std::unique_ptr<HTTPRequestHandler> handler_;
    Phase phase_ = Phase::reading;
    bool stopping_ = false;  // closeWhenIdle() was called
    // Ends the coroutine's wait for the next request.
    asio::cancellation_signal stopReading_;

    // Reading.
    HTTPRequestDecoder decoder_;
    std::string pending_;  // received, not parsed yet
    Awaiting awaiting_ = Awaiting::request;
    bool requestEnded_ = false;
    std::optional<HTTPRequestError> refusal_;
    // When the connection closes unless something happens first.
    std::optional<Clock::TimePoint> deadline_;
    LoopEvent peerWatchEnded_;

    // The response being written.
    HTTPRequestTraits request_;
    HTTPResponseEncoder encoder_;
    bool responseEnded_ = false;

    // Sending: one write in flight; what is queued meanwhile goes in the next.
    std::string outbox_;
    std::string inflight_;
    bool sending_ = false;
    std::error_code writeError_;
    LoopEvent sent_;  // nothing queued or in flight
    LoopEvent served_;  // serve() has returned
};

}  // namespace orvanta::platform::http
