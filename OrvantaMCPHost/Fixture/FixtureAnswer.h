#pragma once
// How a fixture answers one request: the decoded reply (or the transport
// failure of a reply that does not decode), the same reply as the payload
// text the companion sends, and how long to wait first.

#include <asio/awaitable.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "OrvantaMCPService/Records/AppResponse.h"
#include "OrvantaMCPService/Records/ServiceClientError.h"
#include "platform/Expected.h"
#include "platform/LoopEvent.h"

namespace orvanta {

struct FixtureAnswer {
    // What the fake companion does with the request: answer it (after the
    // delay), never answer it, or drop its connection instead of answering.
    enum class Behaviour { reply, hang, disconnect };

    Behaviour behaviour = Behaviour::reply;
    std::chrono::milliseconds delay{0};
    // Shared with the rules, so that an answer copies no record.
    std::shared_ptr<const Expected<AppResponse, ServiceClientError>> reply;
    // A reply that does not decode is sent as a failure carrying the decoding
    // failure's sentence. Null when the reply cannot be written: none is sent.
    std::shared_ptr<const std::string> payload;
};

// Waits before answering: `delay`, or for ever when `never` (until the wait
// is cancelled or the loop stops). False when no answer is to follow.
inline asio::awaitable<bool> waitToAnswer(bool never, std::chrono::milliseconds delay) {
    const auto executor = co_await asio::this_coro::executor;
    if (never) {
        platform::LoopEvent answered(executor);
        (void)co_await answered.wait();
        co_return false;
    }
    asio::steady_timer timer(executor, delay);
    auto [error] = co_await timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
    co_return !error;
}

}  // namespace orvanta
