#include "platform/service/ServiceConnection.h"

#include <asio/experimental/as_tuple.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/BuildInfo.h"
#include "platform/Log.h"
#include "platform/MemoryTrim.h"
#include "platform/service/PeerRequirement.h"
#include "platform/service/ServiceSocketPath.h"

namespace orvanta::platform {
namespace {

const Logger& logger() {
    static const Logger instance(build::bundleIdentifier, "ServiceConnection");
    return instance;
}

constexpr auto tuple = asio::experimental::as_tuple(asio::use_awaitable);

// Every connection of a thread reads into this one buffer and keeps only the
// bytes of a frame not yet whole, so an idle connection holds no buffer.
std::vector<char>& sharedReadBuffer() {
    thread_local std::vector<char> buffer(64 * 1024);
    return buffer;
}

constexpr std::size_t heldBytesWorthTrimming = 1024 * 1024;

// The bytes of partial frames the loop's connections hold, and who holds
// them (a connection waiting for room always holds some).
struct UnfinishedFrames {
    std::size_t held = 0;
    std::vector<ServiceConnection*> holders;
};

UnfinishedFrames& unfinishedFrames() {
    thread_local UnfinishedFrames frames;
    return frames;
}

// Frames written together in one system call at most.
constexpr std::size_t maxFramesPerWrite = 64;

}  // namespace

std::string_view describe(ServiceConnectionError error) {
    switch (error) {
        case ServiceConnectionError::invalid:
            return "Connection invalid";
        case ServiceConnectionError::interrupted:
            return "Connection interrupted";
    }
    return "Connection invalid";
}

std::optional<ServiceMessage> ServiceMessage::makeReply() const {
    if (!frame_.wantsReply) {
        return std::nullopt;
    }
    ServiceMessage reply;
    reply.frame_.replyTo = frame_.messageID;
    return reply;
}

ServiceConnection::ServiceConnection(Socket socket, std::filesystem::path path, bool isClient,
                                     ServiceConnectionLimits limits)
    : socket_(std::move(socket)), path_(std::move(path)), isClient_(isClient), limits_(limits),
      frameTimer_(socket_.get_executor()), roomMade_(socket_.get_executor()) {}

ServiceConnection::~ServiceConnection() {
    // Ended without end(), as when its loop is destroyed: give up the charge
    // quietly (the others' loop is going too).
    auto& frames = unfinishedFrames();
    if (chargedBytes_ > 0) {
        std::erase(frames.holders, this);
        frames.held -= chargedBytes_;
    }
}

std::shared_ptr<ServiceConnection> ServiceConnection::toService(asio::any_io_executor executor,
                                                                std::string_view serviceName) {
    auto path = serviceSocketPath(serviceName);
    if (!path) {
        logger().error("Cannot reach the service %{public}s: %{public}s", serviceName, path.error());
    }
    return toPath(std::move(executor), path ? std::move(*path) : std::filesystem::path());
}

std::shared_ptr<ServiceConnection> ServiceConnection::toPath(asio::any_io_executor executor,
                                                             std::filesystem::path path) {
    return std::shared_ptr<ServiceConnection>(new ServiceConnection(Socket(executor), std::move(path), true, {}));
}

std::shared_ptr<ServiceConnection> ServiceConnection::accepted(Socket socket, ServiceConnectionLimits limits) {
    return std::shared_ptr<ServiceConnection>(new ServiceConnection(std::move(socket), {}, false, limits));
}

void ServiceConnection::resume() {
    if (phase_ != Phase::idle) {
        return;
    }
    if (isClient_) {
        phase_ = Phase::connecting;
        asio::co_spawn(executor(), [self = shared_from_this()]() { return self->connect(); }, asio::detached);
    } else {
        open();
    }
}

asio::awaitable<void> ServiceConnection::connect() {
    auto self = shared_from_this();  // alive until connected or ended
    if (path_.empty() || !checkSocketPathLength(path_)) {
        end(ServiceConnectionError::invalid);
        co_return;
    }
    auto [error] = co_await socket_.async_connect(asio::local::stream_protocol::endpoint(path_.native()), tuple);
    if (phase_ != Phase::connecting) {
        co_return;  // cancelled meanwhile
    }
    if (!error && !peerRunsAsThisUser(socket_.native_handle())) {
        logger().error("Refused the service at %{public}s: it runs as another user", path_.string());
        error = asio::error::access_denied;
    }
    if (error) {
        end(ServiceConnectionError::invalid);
        co_return;
    }
    open();
}

void ServiceConnection::open() {
    asio::error_code error;
    socket_.non_blocking(true, error);  // reads take what is there and never wait
    if (error) {
        end(ServiceConnectionError::invalid);
        return;
    }
    phase_ = Phase::open;
    asio::co_spawn(executor(), [self = shared_from_this()]() { return self->readLoop(); }, asio::detached);
    startWriting();
}

asio::awaitable<void> ServiceConnection::readLoop() {
    auto self = shared_from_this();
    while (phase_ == Phase::open) {
        if (mustWaitForRoom()) {
            waitingForRoom_ = true;
            roomMade_.reset();
            (void)co_await roomMade_.wait();
            waitingForRoom_ = false;
            lastByte_ = std::chrono::steady_clock::now();  // the silence was ours
            continue;
        }
        auto [error] = co_await socket_.async_wait(Socket::wait_read, tuple);
        if (phase_ != Phase::open) {
            co_return;
        }
        if (error) {
            end(isClient_ ? ServiceConnectionError::interrupted : ServiceConnectionError::invalid);
            co_return;
        }
        if (!readAvailable()) {
            co_return;
        }
    }
}

bool ServiceConnection::readAvailable() {
    auto& buffer = sharedReadBuffer();
    asio::error_code error;
    const std::size_t count = socket_.read_some(asio::buffer(buffer), error);
    if (error == asio::error::would_block || error == asio::error::try_again) {
        return true;
    }
    if (error) {
        end(isClient_ ? ServiceConnectionError::interrupted : ServiceConnectionError::invalid);
        return false;
    }
    lastByte_ = std::chrono::steady_clock::now();
    auto decoded = decoder_.decode(std::string_view(buffer.data(), count), [this](ServiceFrame frame) {
        receive(std::move(frame));
        return phase_ == Phase::open;  // a handler may end the connection
    });
    if (!decoded && phase_ == Phase::open) {
        logger().error("Ended a service connection that broke the framing: %{public}s", decoded.error());
        end(ServiceConnectionError::invalid);
    }
    if (phase_ != Phase::open) {
        return false;
    }
    chargeUnfinished(decoder_.buffered());
    if (decoder_.buffered() > 0 && !watchingFrame_) {
        watchingFrame_ = true;
        asio::co_spawn(executor(), [self = shared_from_this()]() { return self->watchPartialFrame(); }, asio::detached);
    }
    return true;
}

std::size_t ServiceConnection::unfinishedBytes() {
    return unfinishedFrames().held;
}

bool ServiceConnection::mustWaitForRoom() const {
    const auto& frames = unfinishedFrames();
    if (chargedBytes_ == 0 || frames.held < limits_.maxUnfinishedBytes) {
        return false;
    }
    // The largest partial frame always reads on, so one frame at least
    // always finishes or stalls and ends, and makes room for the others.
    return std::any_of(frames.holders.begin(), frames.holders.end(), [this](const ServiceConnection* holder) {
        return holder->chargedBytes_ > chargedBytes_ ||
               (holder->chargedBytes_ == chargedBytes_ && std::less<const ServiceConnection*>()(holder, this));
    });
}

void ServiceConnection::chargeUnfinished(std::size_t bytes) {
    auto& frames = unfinishedFrames();
    const bool shrinks = bytes < chargedBytes_;
    if (chargedBytes_ == 0 && bytes > 0) {
        frames.holders.push_back(this);
    } else if (chargedBytes_ > 0 && bytes == 0) {
        std::erase(frames.holders, this);
    }
    frames.held = frames.held - chargedBytes_ + bytes;
    chargedBytes_ = bytes;
    if (shrinks) {
        // Everyone waiting looks again; who still finds no room waits anew.
        for (auto* holder : frames.holders) {
            if (holder->waitingForRoom_) {
                holder->roomMade_.set();
            }
        }
    }
}

asio::awaitable<void> ServiceConnection::watchPartialFrame() {
    auto self = shared_from_this();
    while (phase_ == Phase::open && decoder_.buffered() > 0) {
        if (waitingForRoom_) {
            lastByte_ = std::chrono::steady_clock::now();  // not the peer's silence
        }
        const auto deadline = lastByte_ + limits_.frameByteTimeout;
        if (std::chrono::steady_clock::now() >= deadline) {
            logger().error("Ended a service connection whose frame stalled: no byte for %lld ms",
                           static_cast<long long>(
                               std::chrono::duration_cast<std::chrono::milliseconds>(limits_.frameByteTimeout).count()));
            end(ServiceConnectionError::invalid);
            break;
        }
        frameTimer_.expires_at(deadline);
        (void)co_await frameTimer_.async_wait(tuple);
    }
    watchingFrame_ = false;
}

void ServiceConnection::receive(ServiceFrame frame) {
    ServiceMessage message;
    message.frame_ = std::move(frame);
    message.remote_ = weak_from_this();
    if (eventHandler_) {
        auto handler = eventHandler_;  // the handler may replace itself
        handler(std::move(message));
    }
}

void ServiceConnection::send(ServiceMessage message) {
    if (phase_ != Phase::ended) {
        (void)enqueue(message, false, makeMessageID());
    }
}

bool ServiceConnection::sendRequest(ServiceMessage message, std::uint64_t id) {
    return phase_ != Phase::ended && enqueue(message, true, id);
}

bool ServiceConnection::enqueue(ServiceMessage& message, bool wantsReply, std::uint64_t id) {
    message.frame_.messageID = id;
    message.frame_.wantsReply = wantsReply;
    auto bytes = encodeServiceFrame(message.frame_);
    if (!bytes) {
        logger().error("Dropped a service message: %{public}s", bytes.error());
        return false;
    }
    if (queuedBytes_ + bytes->size() > limits_.maxQueuedBytes) {
        logger().error("Ended a service connection whose peer does not read: %lld bytes wait to be sent",
                       static_cast<long long>(queuedBytes_));
        end(ServiceConnectionError::invalid);
        return false;
    }
    queuedBytes_ += bytes->size();
    outbox_.push_back(std::move(*bytes));
    startWriting();
    return true;
}

void ServiceConnection::startWriting() {
    if (phase_ != Phase::open || writing_ || outbox_.empty()) {
        return;
    }
    writing_ = true;
    // Started after what is ready on the loop has run, so the messages made
    // meanwhile go out in the same write: one wake-up for the peer, not one
    // per message.
    asio::post(executor(), [self = shared_from_this()]() { self->writeQueued(); });
}

void ServiceConnection::writeQueued() {
    if (phase_ != Phase::open || outbox_.empty()) {
        writing_ = false;
        return;
    }
    // Everything queued so far goes in one write. Frames queued meanwhile
    // stay put (a deque keeps its elements in place as it grows at the back).
    std::vector<asio::const_buffer> buffers;
    for (std::size_t index = 0; index < outbox_.size() && index < maxFramesPerWrite; ++index) {
        buffers.emplace_back(asio::buffer(outbox_[index]));
    }
    const std::size_t frames = buffers.size();
    asio::async_write(socket_, buffers, [self = shared_from_this(), frames](std::error_code error, std::size_t) {
        if (self->phase_ == Phase::open && error) {
            self->end(self->isClient_ ? ServiceConnectionError::interrupted : ServiceConnectionError::invalid);
        }
        for (std::size_t index = 0; index < frames && self->phase_ == Phase::open; ++index) {
            self->queuedBytes_ -= self->outbox_.front().size();
            self->outbox_.pop_front();
        }
        self->writeQueued();
    });
}

void ServiceConnection::cancel() {
    end(ServiceConnectionError::invalid);
}

void ServiceConnection::end(ServiceConnectionError error) {
    if (phase_ == Phase::ended) {
        return;
    }
    phase_ = Phase::ended;
    asio::error_code ignored;
    socket_.shutdown(Socket::shutdown_both, ignored);
    socket_.close(ignored);
    frameTimer_.cancel();
    if (queuedBytes_ + decoder_.buffered() >= heldBytesWorthTrimming) {
        trimMemorySoon(executor());  // the peer's frames grew the heap
    }
    outbox_.clear();
    queuedBytes_ = 0;
    decoder_ = ServiceFrameDecoder();
    chargeUnfinished(0);
    roomMade_.set();  // a read loop waiting for room ends
    // The handler runs afterwards, from the loop, so that ending from inside
    // a handler or a caller's own call never re-enters it.
    if (auto eventHandler = std::exchange(eventHandler_, nullptr)) {
        asio::post(executor(), [eventHandler = std::move(eventHandler), error]() { eventHandler(error); });
    }
}

}  // namespace orvanta::platform
