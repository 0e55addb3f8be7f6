#include "platform/http/HTTPServerConnection.h"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "platform/http/HTTPServerLog.h"

namespace orvanta::platform::http {

namespace {

// While a response is being written, at most this much of what follows is
// kept; beyond it the peer waits until the next request is read.
constexpr std::size_t maxPendingBytes = 1024 * 1024;
// After the last answer the peer may still be sending a refused body: it is
// read and thrown away for at most this long and this much, then the
// connection closes whatever is left.
constexpr auto maxDrainTime = std::chrono::seconds(2);
constexpr std::uint64_t maxDrainBytes = 64 * 1024 * 1024;
// A writer goes on at once while at most this much waits to be sent, and
// waits for the socket beyond it.
constexpr std::size_t maxBacklogBytes = 64 * 1024;
// Buffers grown by a burst are given back once they are this large and empty.
constexpr std::size_t keptBufferCapacity = 64 * 1024;

std::error_code notConnected() { return std::make_error_code(std::errc::not_connected); }

std::error_code notPermitted() { return std::make_error_code(std::errc::operation_not_permitted); }

std::string_view answerTo(HTTPRequestError error) {
    return error == HTTPRequestError::payloadTooLarge ? payloadTooLargeResponse : badRequestResponse;
}

// Every connection of the loop reads into this one buffer: a read happens
// only once its socket is ready, and its bytes are consumed before the next.
std::vector<char>& loopReadBuffer() {
    thread_local std::vector<char> buffer(64 * 1024);
    return buffer;
}

void releaseIfLarge(std::string& buffer) {
    if (buffer.empty() && buffer.capacity() > keptBufferCapacity) {
        std::string().swap(buffer);
    }
}

}  // namespace

HTTPServerConnection::HTTPServerConnection(asio::ip::tcp::socket socket, const HTTPServerSettings& settings,
                                           Clock& clock, const HTTPHandlerFactory& makeHandler)
    : socket_(std::move(socket)),
      settings_(settings),
      clock_(clock),
      decoder_(settings),
      peerWatchEnded_(socket_.get_executor()),
      sent_(socket_.get_executor()),
      served_(socket_.get_executor()) {
    peerWatchEnded_.set();
    sent_.set();
    setDeadline(settings_.idleTimeout);  // idle from the accept
    handler_ = makeHandler();
}

// Serving ---------------------------------------------------------------------

asio::awaitable<void> HTTPServerConnection::run() {
    using namespace asio::experimental::awaitable_operators;
    std::error_code error;
    socket_.non_blocking(true, error);
    if (error || !handler_) {
        closeNow({});
        co_return;
    }
    // The watch ends with serving (it is cancelled, or it waits for the end
    // once it has closed the connection). The operands are named first (see
    // EventLoop.h on co_await temporaries).
    auto serving = serve();
    auto watching = watchDeadlines();
    std::exception_ptr failure;
    try {
        co_await (std::move(serving) || std::move(watching));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        HTTPServerLog::connectionFailed("serving it", failure);
        closeNow({});
    }
    // The completions of a write and of the peer watch still refer to the
    // connection: they run, aborted by the close, before it may go.
    (void)co_await sent_.wait();
    (void)co_await peerWatchEnded_.wait();
}

asio::awaitable<void> HTTPServerConnection::serve() {
    while (true) {
        const bool requestEnded = co_await readRequest();
        if (!requestEnded) {
            break;
        }
        co_await answer();
        if (phase_ != Phase::responding || stopping_ || encoder_.closesConnection() || !decoder_.keepAlive()) {
            break;
        }
        decoder_.resume();
        phase_ = Phase::reading;
        if (closeIfPastDeadline()) {
            break;
        }
    }
    co_await finish(refusal_ ? answerTo(*refusal_) : std::string_view{});
    served_.set();
}

asio::awaitable<bool> HTTPServerConnection::readRequest() {
    requestEnded_ = false;
    awaiting_ = Awaiting::request;
    if (!pending_.empty()) {
        // Bytes of this request came while the last one was answered.
        noteRequestBytes();
        auto bytes = std::exchange(pending_, {});
        parse(bytes);
    }
    while (!requestEnded_ && !refusal_ && phase_ == Phase::reading && !stopping_) {
        std::error_code error;
        co_await socket_.async_wait(asio::socket_base::wait_read,
                                    asio::bind_cancellation_slot(stopReading_.slot(),
                                                                 asio::redirect_error(asio::use_awaitable, error)));
        if (phase_ != Phase::reading || stopping_) {
            break;
        }
        if (error) {
            closeNow(error);
            break;
        }
        if (const auto bytes = readAvailable(); bytes && !bytes->empty()) {
            noteRequestBytes();
            parse(*bytes);
        }
    }
    co_return requestEnded_ && !refusal_ && phase_ == Phase::reading;
}

asio::awaitable<void> HTTPServerConnection::answer() {
    phase_ = Phase::responding;
    deadline_.reset();  // the handler holds the request
    responseEnded_ = false;
    watchPeer();
    try {
        co_await handler_->respond(*this);
    } catch (...) {
        // A throwing handler loses its connection, not the loop.
        HTTPServerLog::connectionFailed("its request handler", std::current_exception());
        beginClose();
    }
    if (!responseEnded_) {
        beginClose();  // an unfinished response can only be ended by closing
    }
}

asio::awaitable<void> HTTPServerConnection::finish(std::string_view lastBytes) {
    beginClose();
    if (phase_ == Phase::closed) {
        co_return;
    }
    deadline_.reset();
    enqueue(lastBytes);
    (void)co_await sent_.wait();
    if (phase_ != Phase::closed && !stopping_) {
        using namespace asio::experimental::awaitable_operators;
        // Half-close and read on until the peer closes too: closing with
        // unread bytes would reset the connection and could destroy the
        // last answer.
        std::error_code ignored;
        socket_.shutdown(asio::socket_base::shutdown_send, ignored);
        // A cap against a peer that never stops sending, not a read deadline:
        // it runs on real time.
        asio::steady_timer cap(socket_.get_executor(), maxDrainTime);
        auto discarding = discardUntilPeerCloses();
        auto capped = cap.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
        (void)co_await (std::move(discarding) || std::move(capped));
    }
    closeNow({});
}

asio::awaitable<void> HTTPServerConnection::discardUntilPeerCloses() {
    std::uint64_t discarded = 0;
    while (phase_ != Phase::closed && discarded <= maxDrainBytes) {
        std::error_code error;
        co_await socket_.async_wait(asio::socket_base::wait_read, asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            co_return;
        }
        const auto bytes = readAvailable();
        if (!bytes) {
            co_return;
        }
        discarded += bytes->size();
    }
}

// Deadlines ---------------------------------------------------------------------

asio::awaitable<void> HTTPServerConnection::watchDeadlines() {
    // Between deadlines the watch wakes at least this often to look again.
    const auto longestSleep = std::min({settings_.idleTimeout, settings_.headTimeout, settings_.bodyTimeout});
    while (!closeIfPastDeadline() && phase_ != Phase::closed) {
        // A deadline that passed while something was under way is looked at
        // again when that ends.
        auto sleep = longestSleep;
        if (const auto now = clock_.now(); deadline_ && *deadline_ > now) {
            sleep = std::min(sleep, *deadline_ - now);
        }
        if (!co_await clock_.sleep(sleep)) {
            co_return;  // serving has ended
        }
    }
    // Closed: serving ends by itself once the handler, if one runs, has
    // returned; it is never cut short from here.
    (void)co_await served_.wait();
}

bool HTTPServerConnection::closeIfPastDeadline() {
    // While bytes are leaving or the handler still runs, there is no
    // idleness yet: the end of the write or of the handler looks again.
    if (!deadline_ || sending_ || phase_ != Phase::reading || clock_.now() < *deadline_) {
        return false;
    }
    // Nothing is said: there is no request to answer.
    HTTPServerLog::deadlinePassed(awaiting_ == Awaiting::body   ? "body"
                                  : awaiting_ == Awaiting::head ? "head"
                                                                : "idle");
    closeNow(asio::error::timed_out);
    return true;
}

// Bytes of a request arrived: a new head starts its deadline, a body's
// deadline moves on.
void HTTPServerConnection::noteRequestBytes() {
    if (awaiting_ == Awaiting::request) {
        awaiting_ = Awaiting::head;
        setDeadline(settings_.headTimeout);
    } else if (awaiting_ == Awaiting::body) {
        setDeadline(settings_.bodyTimeout);
    }
}

// Request parts ---------------------------------------------------------------

void HTTPServerConnection::onHead(HTTPRequestHead head) {
    request_ = {head.version, head.method == "HEAD"};
    awaiting_ = Awaiting::body;
    setDeadline(settings_.bodyTimeout);
    handler_->onHead(std::move(head));
}

void HTTPServerConnection::onBody(std::string_view bytes) { handler_->onBody(bytes); }

void HTTPServerConnection::onEnd() {
    requestEnded_ = true;
    handler_->onEnd();
}

// Reading ---------------------------------------------------------------------

std::optional<std::string_view> HTTPServerConnection::readAvailable() {
    auto& buffer = loopReadBuffer();
    std::error_code error;
    const std::size_t size = socket_.read_some(asio::buffer(buffer), error);
    if (error == asio::error::would_block || error == asio::error::try_again) {
        return std::string_view{};
    }
    if (error) {
        closeNow(error);
        return std::nullopt;
    }
    return std::string_view(buffer.data(), size);
}

void HTTPServerConnection::parse(std::string_view bytes) {
    try {
        const auto progress = decoder_.decode(bytes, *this);
        if (!progress) {
            refusal_ = progress.error();
            return;
        }
        if (progress->consumed < bytes.size() && phase_ == Phase::reading) {
            pending_.assign(bytes.substr(progress->consumed));  // the next request, for its turn
        }
    } catch (...) {
        HTTPServerLog::connectionFailed("its request handler", std::current_exception());
        beginClose();
    }
}

void HTTPServerConnection::watchPeer() {
    if (!peerWatchEnded_.isSet() || phase_ != Phase::responding || responseEnded_ ||
        pending_.size() >= maxPendingBytes) {
        return;  // already watching, or nothing to watch for
    }
    peerWatchEnded_.reset();
    // Not cancelled when the response ends: it completes with the next
    // readiness, beside the wait that reads the next request.
    socket_.async_wait(asio::socket_base::wait_read, [this](std::error_code error) {
        peerWatchEnded_.set();
        if (phase_ != Phase::responding || responseEnded_) {
            return;  // the answer is done; reading is the coroutine's again
        }
        if (error) {
            closeNow(error);
            return;
        }
        if (const auto bytes = readAvailable()) {
            pending_.append(*bytes);
            watchPeer();
        }
    });
}

// Writing ---------------------------------------------------------------------

std::error_code HTTPServerConnection::unusable() const {
    if (phase_ == Phase::responding) {
        return {};
    }
    if (phase_ == Phase::reading) {
        return notPermitted();
    }
    return writeError_ ? writeError_ : notConnected();
}

asio::awaitable<std::error_code> HTTPServerConnection::writeHead(HTTPResponseHead head) {
    if (const auto error = unusable()) {
        co_return error;
    }
    if (responseEnded_ || encoder_.inProgress()) {
        co_return notPermitted();
    }
    // Framed straight into the send buffer, behind what is still queued.
    if (const auto framed = encoder_.head(head, request_, outbox_); !framed) {
        beginClose();  // the response is lost; closing is all that tells the client
        co_return framed.error();
    }
    sendSoon();
    if (backlogFull()) {
        (void)co_await sent_.wait();
    }
    co_return writeOutcome();
}

asio::awaitable<std::error_code> HTTPServerConnection::writeBody(std::string bytes) {
    if (const auto error = unusable()) {
        co_return error;
    }
    if (!encoder_.inProgress()) {
        co_return notPermitted();
    }
    if (const auto framed = encoder_.body(bytes, outbox_); !framed) {
        beginClose();
        co_return framed.error();
    }
    sendSoon();
    if (backlogFull()) {
        (void)co_await sent_.wait();
    }
    co_return writeOutcome();
}

asio::awaitable<std::error_code> HTTPServerConnection::writeEnd() {
    if (const auto error = unusable()) {
        co_return error;
    }
    if (!encoder_.inProgress()) {
        co_return notPermitted();
    }
    if (encoder_.end(outbox_)) {
        sendSoon();
    }
    responseEnded_ = true;
    setDeadline(settings_.idleTimeout);  // idle from the end of the response
    if (backlogFull()) {
        (void)co_await sent_.wait();
    }
    co_return writeOutcome();
}

void HTTPServerConnection::enqueue(std::string_view bytes) {
    if (phase_ == Phase::closed) {
        return;
    }
    outbox_.append(bytes);
    sendSoon();
}

void HTTPServerConnection::sendSoon() {
    // Sent at the end of this turn of the loop, so that the parts a
    // response makes in one turn leave in one write.
    if (!sending_ && !outbox_.empty()) {
        sending_ = true;
        sent_.reset();
        asio::post(socket_.get_executor(), [this] { sendOutbox(); });
    }
}

bool HTTPServerConnection::backlogFull() const { return outbox_.size() + inflight_.size() > maxBacklogBytes; }

std::error_code HTTPServerConnection::writeOutcome() const { return phase_ == Phase::closed ? unusable() : writeError_; }

void HTTPServerConnection::sendOutbox() {
    inflight_.clear();
    releaseIfLarge(inflight_);
    if (outbox_.empty() || phase_ == Phase::closed) {
        sending_ = false;
        sent_.set();
        closeIfPastDeadline();
        return;
    }
    inflight_.swap(outbox_);
    asio::async_write(socket_, asio::buffer(inflight_), [this](std::error_code error, std::size_t) {
        if (error) {
            writeError_ = error;
            closeNow(error);
        }
        sendOutbox();
    });
}

// Closing ---------------------------------------------------------------------

void HTTPServerConnection::closeWhenIdle() {
    stopping_ = true;
    // A response in progress goes on; serving ends after it.
    if (phase_ == Phase::reading) {
        stopReading_.emit(asio::cancellation_type::terminal);
    }
}

void HTTPServerConnection::close() {
    // One non-blocking write gives the queued bytes their chance, so that
    // the last answers of a stopping server are not dropped. What a peer
    // that stopped reading leaves queued is lost.
    if (phase_ != Phase::closed && inflight_.empty() && !outbox_.empty()) {
        std::error_code ignored;
        (void)socket_.write_some(asio::buffer(outbox_), ignored);
    }
    closeNow({});
}

void HTTPServerConnection::beginClose() {
    if (phase_ == Phase::reading || phase_ == Phase::responding) {
        phase_ = Phase::closing;
        handler_->onConnectionClosed({});
    }
}

void HTTPServerConnection::closeNow(std::error_code cause) {
    if (phase_ == Phase::closed) {
        return;
    }
    const bool told = phase_ == Phase::closing;
    phase_ = Phase::closed;
    if (!writeError_) {
        writeError_ = notConnected();
    }
    std::error_code ignored;
    socket_.close(ignored);
    deadline_.reset();
    std::string().swap(pending_);
    std::string().swap(outbox_);
    if (!told && handler_) {
        handler_->onConnectionClosed(cause);
    }
}

}  // namespace orvanta::platform::http
