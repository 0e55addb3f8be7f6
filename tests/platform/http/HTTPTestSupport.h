#pragma once
// Test doubles for the HTTP server: a blocking raw client, a handler that
// records what it receives, and a thread that drives the response writers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/LocalSocket.h"

#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/LoopEvent.h"
#include "platform/http/HTTPConnection.h"

namespace orvanta::platform::http::testing {

// Only a safety net against hangs when something is broken; nothing waits it out.
inline constexpr std::chrono::seconds safetyTimeout{20};

// A blocking client on a plain POSIX socket.
class RawClient {
public:
    explicit RawClient(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{static_cast<time_t>(safetyTimeout.count()), 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            connectError_ = errno;
        }
    }
    ~RawClient() { close(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    [[nodiscard]] int connectError() const { return connectError_; }

    bool send(std::string_view bytes) { return testing_support::sendAll(fd_, bytes); }

    // Everything up to and including `marker`; what came after it stays for
    // the next read. Falls short only on EOF, error or the safety timeout.
    std::string readUntil(std::string_view marker) {
        std::size_t found;
        while ((found = buffer_.find(marker)) == std::string::npos && fill()) {
        }
        const std::size_t end = found == std::string::npos ? buffer_.size() : found + marker.size();
        std::string out = buffer_.substr(0, end);
        buffer_.erase(0, end);
        return out;
    }

    // Everything until the server closes; eof() tells whether it did.
    std::string readToEnd() {
        while (fill()) {
        }
        return std::exchange(buffer_, {});
    }

    [[nodiscard]] bool eof() const { return eof_; }

    // Drops the connection with a reset instead of an orderly close.
    void reset() {
        if (fd_ >= 0) {
            const linger abort{1, 0};
            ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        close();
    }

    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    bool fill() {
        char chunk[64 * 1024];
        const auto received = ::recv(fd_, chunk, sizeof chunk, 0);
        if (received <= 0) {
            eof_ = received == 0;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(received));
        return true;
    }

    int fd_ = -1;
    int connectError_ = 0;
    std::string buffer_;
    bool eof_ = false;
};

// What the server handed to the handlers, across connections, in order.
class ServerLog {
public:
    struct Request {
        HTTPRequestHead head;
        std::string body;
        bool ended = false;
    };

    template <class Predicate>
    bool waitUntil(Predicate predicate) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, safetyTimeout, [&] { return predicate(*this); });
    }
    bool waitForEnds(std::size_t count) {
        return waitUntil([count](const ServerLog& log) { return log.endsLocked() >= count; });
    }
    bool waitForHeads(std::size_t count) {
        return waitUntil([count](const ServerLog& log) { return log.requests_.size() >= count; });
    }
    bool waitForConnections(std::size_t count) {
        return waitUntil([count](const ServerLog& log) { return log.writers_.size() >= count; });
    }
    bool waitForBody(std::string_view body) {
        return waitUntil([body](const ServerLog& log) { return !log.requests_.empty() && log.requests_.back().body == body; });
    }
    bool waitForClosed(std::size_t count) {
        return waitUntil([count](const ServerLog& log) { return log.closeCauses_.size() >= count; });
    }

    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::size_t headCount() const {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }
    std::size_t closedCount() const {
        std::lock_guard lock(mutex_);
        return closeCauses_.size();
    }
    // Why each connection closed, in the order they were told.
    std::vector<std::error_code> closeCauses() const {
        std::lock_guard lock(mutex_);
        return closeCauses_;
    }
    std::shared_ptr<HTTPResponseWriter> writer(std::size_t connection) const {
        std::lock_guard lock(mutex_);
        return connection < writers_.size() ? writers_[connection] : nullptr;
    }

    void addWriter(std::shared_ptr<HTTPResponseWriter> writer) { update([&] { writers_.push_back(std::move(writer)); }); }
    void onHead(HTTPRequestHead head) { update([&] { requests_.push_back({std::move(head), {}, false}); }); }
    void onBody(std::string_view bytes) {
        update([&] {
            if (!requests_.empty()) {
                requests_.back().body.append(bytes);
            }
        });
    }
    void onEnd() {
        update([&] {
            if (!requests_.empty()) {
                requests_.back().ended = true;
            }
        });
    }
    void onClosed(std::error_code cause) { update([&] { closeCauses_.push_back(cause); }); }

private:
    template <class Change>
    void update(Change change) {
        {
            std::lock_guard lock(mutex_);
            change();
        }
        changed_.notify_all();
    }
    std::size_t endsLocked() const {
        std::size_t ends = 0;
        for (const auto& request : requests_) {
            ends += request.ended ? 1 : 0;
        }
        return ends;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Request> requests_;
    std::vector<std::shared_ptr<HTTPResponseWriter>> writers_;
    std::vector<std::error_code> closeCauses_;
};

// The writer of one connection as a test drives it: it reaches the
// connection's writer while the handler's respond() runs, and fails with
// not_connected otherwise. respond() returns once the response has ended or
// the connection has closed. Loop only.
class HeldWriter final : public HTTPResponseWriter {
public:
    explicit HeldWriter(asio::any_io_executor loop) : done_(std::move(loop)) {}

    asio::awaitable<void> hold(HTTPResponseWriter& writer) {
        writer_ = &writer;
        done_.reset();
        (void)co_await done_.wait();
        writer_ = nullptr;
    }
    void release() { done_.set(); }

    asio::awaitable<std::error_code> writeHead(HTTPResponseHead head) override {
        if (writer_ == nullptr) {
            co_return std::make_error_code(std::errc::not_connected);
        }
        auto write = writer_->writeHead(std::move(head));  // see EventLoop.h on co_await temporaries
        co_return co_await std::move(write);
    }
    asio::awaitable<std::error_code> writeBody(std::string bytes) override {
        if (writer_ == nullptr) {
            co_return std::make_error_code(std::errc::not_connected);
        }
        auto write = writer_->writeBody(std::move(bytes));
        co_return co_await std::move(write);
    }
    asio::awaitable<std::error_code> writeEnd() override {
        if (writer_ == nullptr) {
            co_return std::make_error_code(std::errc::not_connected);
        }
        const auto error = co_await writer_->writeEnd();
        release();
        co_return error;
    }

private:
    HTTPResponseWriter* writer_ = nullptr;
    LoopEvent done_;
};

class RecordingHandler final : public HTTPRequestHandler {
public:
    RecordingHandler(std::shared_ptr<ServerLog> log, asio::any_io_executor loop)
        : log_(std::move(log)), writer_(std::make_shared<HeldWriter>(std::move(loop))) {
        log_->addWriter(writer_);
    }
    void onHead(HTTPRequestHead head) override { log_->onHead(std::move(head)); }
    void onBody(std::string_view bytes) override { log_->onBody(bytes); }
    void onEnd() override { log_->onEnd(); }
    asio::awaitable<void> respond(HTTPResponseWriter& writer) override { co_await writer_->hold(writer); }
    void onConnectionClosed(std::error_code cause) override {
        writer_->release();
        log_->onClosed(cause);
    }

private:
    std::shared_ptr<ServerLog> log_;
    std::shared_ptr<HeldWriter> writer_;
};

// Runs writer calls on the loop, as the endpoint's tasks do, and waits for them.
class LoopWriter {
public:
    explicit LoopWriter(asio::any_io_executor loop) : loop_(std::move(loop)) {}

    std::error_code run(asio::awaitable<std::error_code> operation) {
        auto result = asio::co_spawn(loop_, std::move(operation), asio::use_future);
        if (result.wait_for(safetyTimeout) != std::future_status::ready) {
            return std::make_error_code(std::errc::timed_out);
        }
        return result.get();
    }

    // Head, parts and end; the first failure.
    std::error_code respond(std::shared_ptr<HTTPResponseWriter> writer, HTTPResponseHead head,
                            std::vector<std::string> parts = {}) {
        return run([](std::shared_ptr<HTTPResponseWriter> w, HTTPResponseHead h,
                      std::vector<std::string> ps) -> asio::awaitable<std::error_code> {
            // Each awaitable is made outside the co_await (see EventLoop.h).
            auto headWrite = w->writeHead(std::move(h));
            if (auto error = co_await std::move(headWrite)) {
                co_return error;
            }
            for (auto& part : ps) {
                auto bodyWrite = w->writeBody(std::move(part));
                if (auto error = co_await std::move(bodyWrite)) {
                    co_return error;
                }
            }
            co_return co_await w->writeEnd();
        }(std::move(writer), std::move(head), std::move(parts)));
    }

private:
    asio::any_io_executor loop_;
};

}  // namespace orvanta::platform::http::testing
