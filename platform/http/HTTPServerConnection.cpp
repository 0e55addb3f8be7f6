#include "platform/http/HTTPServerConnection.h"

#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <utility>

namespace orvanta::platform::http {

namespace {

// While a response is being written, at most this much of what follows is
// kept; beyond it reading waits until parsing catches up.
constexpr std::size_t maxPendingBytes = 1024 * 1024;

std::error_code notConnected() { return std::make_error_code(std::errc::not_connected); }

std::error_code notPermitted() { return std::make_error_code(std::errc::operation_not_permitted); }

std::string_view answerTo(HTTPRequestError error) {
    return error == HTTPRequestError::payloadTooLarge ? payloadTooLargeResponse : badRequestResponse;
}

// The handler's writer. It reaches its connection only through the loop's
// gate and only while the connection lives, so it is safe to keep and call
// from anywhere, for as long as one likes.
class ConnectionWriter final : public HTTPResponseWriter {
public:
    ConnectionWriter(std::shared_ptr<EventLoopGate> gate, std::weak_ptr<HTTPServerConnection> connection)
        : gate_(std::move(gate)), connection_(std::move(connection)) {}

    // Plain functions, not coroutines: GCC 12 destroys temporaries with
    // non-trivial members twice when they appear inside a co_await expression.
    asio::awaitable<std::error_code> writeHead(HTTPResponseHead head) override {
        return runOnLoop(
            gate_, [connection = connection_, head = std::move(head)]() mutable { return headOnLoop(connection, std::move(head)); },
            notConnected());
    }

    asio::awaitable<std::error_code> writeBody(std::string bytes) override {
        return runOnLoop(
            gate_, [connection = connection_, bytes = std::move(bytes)]() mutable { return bodyOnLoop(connection, std::move(bytes)); },
            notConnected());
    }

    asio::awaitable<std::error_code> writeEnd() override {
        return runOnLoop(gate_, [connection = connection_] { return endOnLoop(connection); }, notConnected());
    }

private:
    static asio::awaitable<std::error_code> headOnLoop(std::weak_ptr<HTTPServerConnection> weak, HTTPResponseHead head) {
        auto connection = weak.lock();
        if (!connection) {
            co_return notConnected();
        }
        auto write = connection->writeHead(std::move(head));  // not inside co_await: GCC 12 destroys such temporaries twice
        co_return co_await std::move(write);
    }

    static asio::awaitable<std::error_code> bodyOnLoop(std::weak_ptr<HTTPServerConnection> weak, std::string bytes) {
        auto connection = weak.lock();
        if (!connection) {
            co_return notConnected();
        }
        auto write = connection->writeBody(std::move(bytes));  // not inside co_await: GCC 12 destroys such temporaries twice
        co_return co_await std::move(write);
    }

    static asio::awaitable<std::error_code> endOnLoop(std::weak_ptr<HTTPServerConnection> weak) {
        auto connection = weak.lock();
        if (!connection) {
            co_return notConnected();
        }
        co_return co_await connection->writeEnd();
    }

    std::shared_ptr<EventLoopGate> gate_;
    std::weak_ptr<HTTPServerConnection> connection_;
};

}  // namespace

void HTTPServerConnection::start(std::shared_ptr<EventLoopGate> gate, asio::ip::tcp::socket socket,
                                 const HTTPServerSettings& settings, const HTTPHandlerFactory& makeHandler) {
    auto connection = std::make_shared<HTTPServerConnection>(gate, std::move(socket), settings);
    if (!gate->enroll(connection)) {
        connection->closeNow({});  // the loop is shutting down
        return;
    }
    if (makeHandler) {
        connection->handler_ = makeHandler(std::make_shared<ConnectionWriter>(gate, connection));
    }
    if (!connection->handler_) {
        connection->closeNow({});
        return;
    }
    connection->startReading();
}

HTTPServerConnection::HTTPServerConnection(std::shared_ptr<EventLoopGate> gate, asio::ip::tcp::socket socket,
                                           const HTTPServerSettings& settings)
    : gate_(std::move(gate)),
      socket_(std::move(socket)),
      settings_(settings),
      decoder_(settings),
      flushSignal_(socket_.get_executor()) {
    flushSignal_.expires_at(asio::steady_timer::time_point::max());
}

void HTTPServerConnection::closeOnLoop() { closeNow({}); }

// Request parts ---------------------------------------------------------------

void HTTPServerConnection::DecoderSink::onHead(HTTPRequestHead head) {
    connection_.request_ = {head.version, head.method == "HEAD"};
    connection_.awaitingResponse_ = true;
    connection_.requestEnded_ = false;
    connection_.handler_->onHead(std::move(head));
}

void HTTPServerConnection::DecoderSink::onBody(std::string_view bytes) { connection_.handler_->onBody(bytes); }

void HTTPServerConnection::DecoderSink::onEnd() {
    connection_.requestEnded_ = true;
    connection_.handler_->onEnd();
}

// Reading ---------------------------------------------------------------------

void HTTPServerConnection::startReading() {
    if (reading_ || phase_ == Phase::closed || (phase_ == Phase::open && pending_.size() >= maxPendingBytes)) {
        return;
    }
    // One read per completion, so one read per turn of the loop.
    reading_ = true;
    socket_.async_read_some(asio::buffer(readBuffer_), [self = shared_from_this()](std::error_code error, std::size_t size) {
        self->reading_ = false;
        if (error) {
            self->onReadFailed(error);
            return;
        }
        try {
            self->onRead({self->readBuffer_.data(), size});
        } catch (...) {
            self->closeNow({});  // a throwing handler loses its connection, not the loop
            return;
        }
        self->startReading();
    });
}

void HTTPServerConnection::onRead(std::string_view bytes) {
    switch (phase_) {
    case Phase::open:
        break;
    case Phase::draining:
        drained_ += bytes.size();
        if (drained_ > settings_.maxBodyBytes + settings_.maxHeaderTotalBytes + settings_.maxHeaderFieldBytes) {
            closeNow({});  // more than any request could be: stop waiting for the peer
        }
        return;
    case Phase::closing:
    case Phase::closed:
        return;
    }
    if (heldError_) {
        return;  // the connection closes after the current response
    }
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
        const auto progress = decoder_.decode(bytes.substr(offset), sink_);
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
    if (!requestEnded_ || !finishExchange()) {
        return;  // a request still arriving finishes the exchange at its end
    }
    parsingPaused_ = false;
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        try {
            self->parsePending();
        } catch (...) {
            self->closeNow({});
            return;
        }
        self->startReading();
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
    co_return co_await flushed(enqueue(*bytes));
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
    co_return co_await flushed(enqueue(*part));
}

asio::awaitable<std::error_code> HTTPServerConnection::writeEnd() {
    if (const auto error = unusable()) {
        co_return error;
    }
    if (!encoder_.inProgress()) {
        co_return notPermitted();
    }
    const auto last = encoder_.end();
    const std::uint64_t target = enqueue(last ? *last : std::string{});
    responseEnded();
    co_return co_await flushed(target);
}

std::uint64_t HTTPServerConnection::enqueue(std::string_view bytes) {
    outbox_.append(bytes);
    queued_ += bytes.size();
    flush();
    return queued_;
}

asio::awaitable<std::error_code> HTTPServerConnection::flushed(std::uint64_t target) {
    while (flushed_ < target) {
        if (writeError_) {
            co_return writeError_;
        }
        std::error_code woken;
        co_await flushSignal_.async_wait(asio::redirect_error(asio::use_awaitable, woken));
    }
    co_return std::error_code{};
}

void HTTPServerConnection::flush() {
    if (writing_ || phase_ == Phase::draining || phase_ == Phase::closed) {
        return;
    }
    if (outbox_.empty()) {
        if (phase_ == Phase::closing) {
            finishSending();
        }
        return;
    }
    writing_ = true;
    inflight_.clear();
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
    notifyClosed({});
    enqueue(lastBytes);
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
    drained_ = 0;
    startReading();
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
    notifyClosed(cause);
    gate_->leave(this);
}

void HTTPServerConnection::notifyClosed(std::error_code cause) {
    if (notified_ || !handler_) {
        return;
    }
    notified_ = true;
    handler_->onConnectionClosed(cause);
}

}  // namespace orvanta::platform::http
