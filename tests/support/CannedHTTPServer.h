#pragma once
// A small HTTP server for tests: it listens on 127.0.0.1 (or another
// loopback address) at a free port, on
// the test's own event loop, reads one request per connection and answers it
// with the bytes set for its path (404 for any other path), then closes.
// Because it shares the loop with the code under test, a client that blocked
// the loop would never get its answer.

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta::testing_support {

class CannedHTTPServer {
public:
    // Throws asio's system_error when `address` cannot be bound.
    explicit CannedHTTPServer(asio::io_context& context, std::string_view address = "127.0.0.1")
        : state_(std::make_shared<State>(context, address)) {
        asio::co_spawn(context, acceptLoop(state_), asio::detached);
    }
    ~CannedHTTPServer() {
        asio::error_code ignored;
        state_->acceptor.close(ignored);
        for (auto& socket : state_->held) {
            socket->close(ignored);
        }
    }
    CannedHTTPServer(const CannedHTTPServer&) = delete;
    CannedHTTPServer& operator=(const CannedHTTPServer&) = delete;

    // A complete HTTP answer with Content-Length and Connection: close.
    [[nodiscard]] static std::string response(int status, std::string_view body, std::string_view extraHeaders = "") {
        return "HTTP/1.1 " + std::to_string(status) + " Canned\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + std::string(extraHeaders) + "\r\n" + std::string(body);
    }

    // `path` is the request target as sent, query included.
    void answer(std::string path, std::string rawBytes) { state_->answers[std::move(path)] = std::move(rawBytes); }
    // Reads the request and never answers, until the server is destroyed.
    void holdOpen(std::string path) { state_->answers[std::move(path)] = std::nullopt; }
    // Sends `head` at once, then `body` one byte every `interval`, then
    // closes; with `thenHold`, stays silent and open instead of closing.
    void trickle(std::string path, std::string head, std::string body, std::chrono::milliseconds interval,
                 bool thenHold = false) {
        state_->trickles[std::move(path)] = Trickle{std::move(head), std::move(body), interval, thenHold};
    }

    [[nodiscard]] std::uint16_t port() const { return state_->acceptor.local_endpoint().port(); }
    [[nodiscard]] std::string url(std::string_view path) const {
        const auto address = state_->acceptor.local_endpoint().address();
        const std::string text = address.to_string();
        const std::string host = address.is_v6() ? "[" + text + "]" : text;
        return "http://" + host + ":" + std::to_string(port()) + std::string(path);
    }
    [[nodiscard]] const std::vector<std::string>& requestedPaths() const { return state_->requested; }

private:
    struct Trickle {
        std::string head;
        std::string body;
        std::chrono::milliseconds interval;
        bool thenHold = false;
    };

    struct State {
        State(asio::io_context& context, std::string_view address)
            : acceptor(context, asio::ip::tcp::endpoint(asio::ip::make_address(std::string(address)), 0)) {}
        asio::ip::tcp::acceptor acceptor;
        std::map<std::string, std::optional<std::string>, std::less<>> answers;
        std::map<std::string, Trickle, std::less<>> trickles;
        std::vector<std::string> requested;
        std::vector<std::shared_ptr<asio::ip::tcp::socket>> held;
    };

    static asio::awaitable<void> acceptLoop(std::shared_ptr<State> state) {
        for (;;) {
            asio::error_code error;
            auto socket = co_await state->acceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
            if (error) {
                co_return;  // closed
            }
            auto connection = std::make_shared<asio::ip::tcp::socket>(std::move(socket));
            asio::co_spawn(state->acceptor.get_executor(), serve(state, connection), asio::detached);
        }
    }

    static asio::awaitable<void> serve(std::shared_ptr<State> state, std::shared_ptr<asio::ip::tcp::socket> socket) {
        std::string head;
        asio::error_code error;
        co_await asio::async_read_until(*socket, asio::dynamic_buffer(head, 65536), "\r\n\r\n",
                                        asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            co_return;
        }
        // "GET /path HTTP/1.1"
        const auto firstSpace = head.find(' ');
        const auto secondSpace = head.find(' ', firstSpace + 1);
        const std::string path = head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        state->requested.push_back(path);
        if (const auto trickle = state->trickles.find(path); trickle != state->trickles.end()) {
            co_await sendSlowly(state, socket, trickle->second);
            co_return;
        }
        const auto found = state->answers.find(path);
        if (found != state->answers.end() && !found->second) {
            state->held.push_back(socket);
            co_return;
        }
        const std::string bytes = found != state->answers.end() ? *found->second : response(404, "not here");
        co_await asio::async_write(*socket, asio::buffer(bytes), asio::redirect_error(asio::use_awaitable, error));
        socket->shutdown(asio::ip::tcp::socket::shutdown_both, error);
        socket->close(error);
    }

    static asio::awaitable<void> sendSlowly(std::shared_ptr<State> state, std::shared_ptr<asio::ip::tcp::socket> socket,
                                            Trickle trickle) {
        asio::error_code error;
        co_await asio::async_write(*socket, asio::buffer(trickle.head), asio::redirect_error(asio::use_awaitable, error));
        asio::steady_timer pause(socket->get_executor());
        for (std::size_t index = 0; !error && index < trickle.body.size(); ++index) {
            pause.expires_after(trickle.interval);
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
            if (!error) {
                co_await asio::async_write(*socket, asio::buffer(&trickle.body[index], 1),
                                           asio::redirect_error(asio::use_awaitable, error));
            }
        }
        if (trickle.thenHold) {
            state->held.push_back(socket);
            co_return;
        }
        socket->shutdown(asio::ip::tcp::socket::shutdown_both, error);
        socket->close(error);
    }

    std::shared_ptr<State> state_;
};

// Runs `awaitable` on `context` until it finishes, then stops the loop (the
// server's accept loop would keep run() going for ever); rethrows its
// exception.
template <class T>
T runUntilDone(asio::io_context& context, asio::awaitable<T> awaitable) {
    std::optional<T> result;
    std::exception_ptr failure;
    auto body = [&]() -> asio::awaitable<void> { result.emplace(co_await std::move(awaitable)); };
    asio::co_spawn(context, std::move(body), [&](std::exception_ptr exception) {
        failure = exception;
        context.stop();
    });
    context.restart();
    context.run();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return std::move(*result);
}

}  // namespace orvanta::testing_support
