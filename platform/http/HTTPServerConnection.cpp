#include "platform/http/HTTPServerConnection.h"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>
#include <vector>

#include "platform/MemoryTrim.h"
#include "platform/http/HTTPServerLog.h"

namespace orvanta::platform::http {

namespace {

// While a response is being written, at most this much of what follows is
// kept; beyond it reading waits until parsing catches up.
constexpr std::size_t maxPendingBytes = 1024 * 1024;
// After the last answer the peer may still be sending a refused body: it is
// read and thrown away for at most this long and this much, then the
// connection closes whatever is left.
constexpr auto maxDrainTime = std::chrono::seconds(2);
constexpr std::uint64_t maxDrainBytes = 64 * 1024 * 1024;
// A writer goes on at once while at most this much waits to be sent, and
// waits for the socket beyond it.
constexpr std::uint64_t maxBacklogBytes = 64 * 1024;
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

// The handler's writer. It reaches its connection only while the connection
// lives, so it is safe to keep for as long as one likes.
class ConnectionWriter final : public HTTPResponseWriter {
public:
    explicit ConnectionWriter(std::weak_ptr<HTTPServerConnection> connection) : connection_(std::move(connection)) {}

    asio::awaitable<std::error_code> writeHead(HTTPResponseHead head) override {
        auto connection = connection_.lock();
        if (!connection) {
            co_return notConnected();
        }
        auto write = connection->writeHead(std::move(head));  // see EventLoop.h on co_await temporaries
        co_return co_await std::move(write);
    }

    asio::awaitable<std::error_code> writeBody(std::string bytes) override {
        auto connection = connection_.lock();
        if (!connection) {
            co_return notConnected();
        }
        auto write = connection->writeBody(std::move(bytes));
        co_return co_await std::move(write);
    }

    asio::awaitable<std::error_code> writeEnd() override {
        auto connection = connection_.lock();
        if (!connection) {
            co_return notConnected();
        }
        auto write = connection->writeEnd();
        co_return co_await std::move(write);
    }

private:
    std::weak_ptr<HTTPServerConnection> connection_;
};

}  // namespace

// Roll -------------------------------------------------------------------------

void ConnectionRoll::enroll(const std::shared_ptr<HTTPServerConnection>& connection) {
    members_.insert_or_assign(connection.get(), connection);
}

void ConnectionRoll::leave(const HTTPServerConnection* connection, const asio::any_io_executor& loop) {
    members_.erase(connection);
    trimMemorySoon(loop);  // a burst of connections may have grown the heap
}

void ConnectionRoll::closeAll() {
    auto members = std::exchange(members_, {});
    for (auto& [key, weak] : members) {
        if (auto connection = weak.lock()) {
            connection->close();
        }
    }
}

// Connection -------------------------------------------------------------------

void HTTPServerConnection::start(const std::shared_ptr<ConnectionRoll>& roll, asio::ip::tcp::socket socket,
                                 const HTTPServerSettings& settings, const std::shared_ptr<Clock>& clock,
                                 const HTTPHandlerFactory& makeHandler) {
    auto connection = std::make_shared<HTTPServerConnection>(roll, std::move(socket), settings, clock);
    roll->enroll(connection);
    if (makeHandler) {
        connection->handler_ = makeHandler(std::make_shared<ConnectionWriter>(connection));
    }
    std::error_code error;
    connection->socket_.non_blocking(true, error);
    if (!connection->handler_ || error) {
        connection->closeNow({});
        return;
    }
    connection->setDeadline(settings.idleTimeout);
    connection->startWatch();
    connection->startReading();
}

HTTPServerConnection::HTTPServerConnection(std::weak_ptr<ConnectionRoll> roll, asio::ip::tcp::socket socket,
                                           const HTTPServerSettings& settings, std::shared_ptr<Clock> clock)
    : roll_(std::move(roll)),
      socket_(std::move(socket)),
      settings_(settings),
      clock_(std::move(clock)),
      decoder_(settings),
      flushSignal_(socket_.get_executor(), asio::steady_timer::time_point::max()),
      drainDeadline_(socket_.get_executor()) {}

template <class Step>
bool HTTPServerConnection::guarded(Step&& step) {
    try {
        step();
        return true;
    } catch (...) {
        HTTPServerLog::connectionFailed("its request handler", std::current_exception());
        closeNow({});  // a throwing handler loses its connection, not the loop
        return false;
    }
}

// Deadlines ---------------------------------------------------------------------

void HTTPServerConnection::startWatch() {
    // Between deadlines the watch wakes at least this often to look again.
    const auto longestSleep = std::min({settings_.idleTimeout, settings_.headTimeout, settings_.bodyTimeout});
    stopWatch_ = std::make_shared<asio::cancellation_signal>();
    // The signal rides on the completion, which runs once the watch is done with it.
    asio::co_spawn(socket_.get_executor(), watch(weak_from_this(), clock_, longestSleep),
                   asio::bind_cancellation_slot(stopWatch_->slot(), [stop = stopWatch_](const std::exception_ptr&) {}));
}

asio::awaitable<void> HTTPServerConnection::watch(std::weak_ptr<HTTPServerConnection> weak,
                                                  std::shared_ptr<Clock> clock, Clock::Duration longestSleep) {
    while (true) {
        auto sleep = longestSleep;
        {
            const auto self = weak.lock();
            if (!self || self->phase_ == Phase::closed) {
                co_return;
            }
            if (self->isPastDeadline()) {
                self->closeForDeadline();
                co_return;
            }
            // While bytes are leaving, the end of the write looks at the deadline.
            if (self->deadline_ && !self->isWriting()) {
                sleep = std::min(sleep, *self->deadline_ - clock->now());
            }
        }
        if (!co_await clock->sleep(sleep)) {
            co_return;  // the connection closed
        }
    }
}

bool HTTPServerConnection::isPastDeadline() const {
    // An answer still leaving is no idleness.
    return deadline_ && !isWriting() && clock_->now() >= *deadline_;
}

void HTTPServerConnection::closeForDeadline() {
    // Nothing is said: there is no request to answer.
    HTTPServerLog::deadlinePassed(headStarted_ ? "head" : awaitingResponse_ ? "body" : "idle");
    closeNow(asio::error::timed_out);
}

// Bytes of a request arrived: a new head starts its deadline, a body's
// deadline moves on. Bytes of a request behind one the handler holds wait
// with it, under no deadline.
void HTTPServerConnection::noteRequestBytes() {
    if (!awaitingResponse_) {
        if (!headStarted_) {
            headStarted_ = true;
            setDeadline(settings_.headTimeout);
        }
    } else if (!requestEnded_) {
        setDeadline(settings_.bodyTimeout);
    }
}

// Request parts ---------------------------------------------------------------

void HTTPServerConnection::onHead(HTTPRequestHead head) {
    request_ = {head.version, head.method == "HEAD"};
    awaitingResponse_ = true;
    requestEnded_ = false;
    headStarted_ = false;
    setDeadline(settings_.bodyTimeout);
    handler_->onHead(std::move(head));
}

void HTTPServerConnection::onBody(std::string_view bytes) { handler_->onBody(bytes); }

void HTTPServerConnection::onEnd() {
    requestEnded_ = true;
    if (awaitingResponse_) {
        deadline_.reset();  // the handler holds it now
    } else {
        setDeadline(settings_.idleTimeout);  // it was answered before its end came
    }
    handler_->onEnd();
}

// Reading ---------------------------------------------------------------------

void HTTPServerConnection::startReading() {
    if (reading_ || phase_ == Phase::closed || (phase_ == Phase::open && pending_.size() >= maxPendingBytes)) {
        return;
    }
    reading_ = true;
    socket_.async_wait(asio::socket_base::wait_read, [self = shared_from_this()](std::error_code error) {
        self->reading_ = false;
        if (self->phase_ == Phase::closed) {
            return;
        }
        if (error) {
            self->onReadFailed(error);
            return;
        }
        self->readAvailable();
    });
}

void HTTPServerConnection::readAvailable() {
    auto& buffer = loopReadBuffer();
    std::error_code error;
    const std::size_t size = socket_.read_some(asio::buffer(buffer), error);
    if (error == asio::error::would_block || error == asio::error::try_again) {
        startReading();
        return;
    }
    if (error) {
        onReadFailed(error);
        return;
    }
    if (guarded([&] { onRead({buffer.data(), size}); })) {
        startReading();
    }
}

void HTTPServerConnection::onRead(std::string_view bytes) {
    switch (phase_) {
    case Phase::open:
        break;
    case Phase::closing:
    case Phase::draining:
        discarded_ += bytes.size();
        if (discarded_ > maxDrainBytes) {
            closeNow({});  // more than any client has reason to send: stop waiting for the peer
        }
        return;
    case Phase::closed:
        return;
    }
    if (heldError_) {
        return;  // the connection closes after the current response
    }
    noteRequestBytes();
    if (parsingPaused_ || !pending_.empty()) {
        pending_.append(bytes);
        parsePending();
        return;
    }
    const std::size_t consumed = parse(bytes);
    if (consumed < bytes.size() && phase_ == Phase::open && !heldError_) {
        pending_.assign(bytes.substr(consumed));
    }
}

void HTTPServerConnection::onReadFailed(std::error_code error) {
    if (phase_ == Phase::closing && error == asio::error::eof) {
        peerFinished_ = true;  // still send what is queued, then close
        return;
    }
    closeNow(error);
}

std::size_t HTTPServerConnection::parse(std::string_view bytes) {
    std::size_t offset = 0;
    while (phase_ == Phase::open && !heldError_ && !parsingPaused_ && offset < bytes.size()) {
        const auto progress = decoder_.decode(bytes.substr(offset), *this);
        if (!progress) {
            refuse(progress.error());
            return bytes.size();
        }
        offset += progress->consumed;
        if (progress->requestEnded) {
            // The next request waits until this one's response has ended.
            parsingPaused_ = awaitingResponse_ || !finishExchange();
        }
    }
    return offset;
}

void HTTPServerConnection::parsePending() {
    if (phase_ != Phase::open || heldError_ || parsingPaused_ || pending_.empty()) {
        return;
    }
    const std::size_t consumed = parse(pending_);
    pending_.erase(0, consumed);
    releaseIfLarge(pending_);
}

bool HTTPServerConnection::finishExchange() {
    if (!decoder_.keepAlive() || encoder_.closesConnection()) {
        beginClose({});
        return false;
    }
    decoder_.resume();
    return true;
}

void HTTPServerConnection::responseEnded() {
    awaitingResponse_ = false;
    if (heldError_) {
        beginClose(answerTo(*heldError_));
        return;
    }
    if (encoder_.closesConnection()) {
        beginClose({});
        return;
    }
    if (!requestEnded_) {
        setDeadline(settings_.bodyTimeout);  // answered early; the rest of its body still comes
        return;  // a request still arriving finishes the exchange at its end
    }
    if (!finishExchange()) {
        return;
    }
    parsingPaused_ = false;
    if (pending_.empty()) {
        setDeadline(settings_.idleTimeout);
        return;
    }
    // Bytes of the next request came while this one was answered.
    headStarted_ = true;
    setDeadline(settings_.headTimeout);
    // The next request goes to the handler after this writer's turn, not inside it.
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        if (self->guarded([&] { self->parsePending(); })) {
            self->startReading();
        }
    });
}

void HTTPServerConnection::refuse(HTTPRequestError error) {
    if (encoder_.inProgress()) {
        heldError_ = error;  // answered once the response in progress has ended
        return;
    }
    beginClose(answerTo(error));
}

// Writing ---------------------------------------------------------------------

std::error_code HTTPServerConnection::unusable() const {
    if (phase_ == Phase::open) {
        return {};
    }
    return writeError_ ? writeError_ : notConnected();
}

asio::awaitable<std::error_code> HTTPServerConnection::writeHead(HTTPResponseHead head) {
    if (const auto error = unusable()) {
        co_return error;
    }
    if (!awaitingResponse_ || encoder_.inProgress()) {
        co_return notPermitted();
    }
    auto bytes = encoder_.head(head, request_);
    if (!bytes) {
        beginClose({});  // the response is lost; closing is all that tells the client
        co_return bytes.error();
    }
    enqueue(*bytes);
    co_return co_await backlogDrained();
}

asio::awaitable<std::error_code> HTTPServerConnection::writeBody(std::string bytes) {
    if (const auto error = unusable()) {
        co_return error;
    }
    if (!encoder_.inProgress()) {
        co_return notPermitted();
    }
    auto part = encoder_.body(std::move(bytes));
    if (!part) {
        beginClose({});
        co_return part.error();
    }
    enqueue(*part);
    co_return co_await backlogDrained();
}

asio::awaitable<std::error_code> HTTPServerConnection::writeEnd() {
    if (const auto error = unusable()) {
        co_return error;
    }
    if (!encoder_.inProgress()) {
        co_return notPermitted();
    }
    const auto last = encoder_.end();
    enqueue(last ? *last : std::string{});
    responseEnded();
    co_return co_await backlogDrained();
}

void HTTPServerConnection::enqueue(std::string_view bytes) {
    outbox_.append(bytes);
    queued_ += bytes.size();
    // Written at the end of this turn of the loop, so that the parts a
    // response makes in one turn leave in one write.
    if (!writing_ && !flushPosted_) {
        flushPosted_ = true;
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            self->flushPosted_ = false;
            self->flush();
        });
    }
}

asio::awaitable<std::error_code> HTTPServerConnection::backlogDrained() {
    while (queued_ - flushed_ > maxBacklogBytes) {
        if (writeError_) {
            co_return writeError_;
        }
        std::error_code woken;
        co_await flushSignal_.async_wait(asio::redirect_error(asio::use_awaitable, woken));
    }
    co_return writeError_;
}

void HTTPServerConnection::flush() {
    if (writing_ || phase_ == Phase::draining || phase_ == Phase::closed) {
        return;
    }
    if (outbox_.empty()) {
        if (phase_ == Phase::closing) {
            finishSending();
        } else if (isPastDeadline()) {
            closeForDeadline();  // idle since before its last bytes left
        }
        return;
    }
    writing_ = true;
    inflight_.clear();
    releaseIfLarge(inflight_);
    inflight_.swap(outbox_);
    asio::async_write(socket_, asio::buffer(inflight_), [self = shared_from_this()](std::error_code error, std::size_t) {
        self->writing_ = false;
        if (error) {
            if (!self->writeError_) {
                self->writeError_ = error;
            }
            self->closeNow(error);
            return;
        }
        self->flushed_ += self->inflight_.size();
        self->flushSignal_.cancel();
        self->flush();
    });
}

// Closing ---------------------------------------------------------------------

void HTTPServerConnection::beginClose(std::string_view lastBytes) {
    if (phase_ != Phase::open) {
        return;
    }
    phase_ = Phase::closing;
    std::string().swap(pending_);
    notifyClosed({});
    enqueue(lastBytes);
    startReading();  // keeps discarding what the peer still sends
}

void HTTPServerConnection::finishSending() {
    if (peerFinished_) {
        closeNow({});
        return;
    }
    // Half-close and read on until the peer closes too: closing with unread
    // bytes would reset the connection and could destroy the last answer.
    std::error_code ignored;
    socket_.shutdown(asio::socket_base::shutdown_send, ignored);
    phase_ = Phase::draining;
    drainDeadline_.expires_after(maxDrainTime);
    drainDeadline_.async_wait([self = shared_from_this()](std::error_code error) {
        if (!error) {
            self->closeNow({});
        }
    });
    startReading();
}

void HTTPServerConnection::close() {
    // Bytes queued in this turn have not reached the socket yet (they leave
    // at its end): one non-blocking write gives them their chance, so that
    // the last answers of a stopping server are not dropped. What a peer
    // that stopped reading leaves queued is lost.
    if (phase_ != Phase::closed && !writing_ && !outbox_.empty()) {
        std::error_code ignored;
        (void)socket_.write_some(asio::buffer(outbox_), ignored);
    }
    closeNow({});
}

void HTTPServerConnection::closeNow(std::error_code cause) {
    if (phase_ == Phase::closed) {
        return;
    }
    auto self = shared_from_this();
    phase_ = Phase::closed;
    if (!writeError_) {
        writeError_ = notConnected();
    }
    std::error_code ignored;
    socket_.close(ignored);
    flushSignal_.cancel();
    drainDeadline_.cancel();
    deadline_.reset();
    if (const auto stopWatch = std::move(stopWatch_)) {
        stopWatch->emit(asio::cancellation_type::terminal);
    }
    std::string().swap(pending_);
    std::string().swap(outbox_);
    if (!writing_) {
        std::string().swap(inflight_);
    }
    notifyClosed(cause);
    if (auto roll = roll_.lock()) {
        roll->leave(this, socket_.get_executor());
    }
}

void HTTPServerConnection::notifyClosed(std::error_code cause) {
    // Let go at once: it may hold a writer, which holds nothing of ours, and
    // its own state goes now. Without it the connection hands on no more.
    if (const auto handler = std::move(handler_)) {
        handler->onConnectionClosed(cause);
    }
}

}  // namespace orvanta::platform::http
