#pragma once
// Running coroutines of the companion link in tests: spawn one on a loop and
// keep its result for the test to look at.

#include <asio/awaitable.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <exception>
#include <memory>
#include <optional>

#include "tests/platform/service/ServiceTestSupport.h"

namespace orvanta::testing {

// The result of a spawned coroutine, once it has finished.
template <class T>
struct Outcome {
    std::optional<T> value;
    bool threw = false;
    [[nodiscard]] bool done() const { return value.has_value() || threw; }
};

template <class T>
asio::awaitable<void> keepResult(asio::awaitable<T> task, std::shared_ptr<Outcome<T>> outcome) {
    outcome->value.emplace(co_await std::move(task));
}

template <class T>
std::shared_ptr<Outcome<T>> spawn(asio::io_context& io, asio::awaitable<T> task,
                                  asio::cancellation_signal* cancel = nullptr) {
    auto outcome = std::make_shared<Outcome<T>>();
    auto finish = [outcome](std::exception_ptr error) {
        if (error) {
            outcome->threw = true;
        }
    };
    if (cancel != nullptr) {
        asio::co_spawn(io, keepResult(std::move(task), outcome),
                       asio::bind_cancellation_slot(cancel->slot(), std::move(finish)));
    } else {
        asio::co_spawn(io, keepResult(std::move(task), outcome), std::move(finish));
    }
    return outcome;
}

// Runs the loop until the coroutine has finished; its result.
template <class T>
T await(asio::io_context& io, asio::awaitable<T> task) {
    auto outcome = spawn(io, std::move(task));
    EXPECT_TRUE(runUntil(io, [&] { return outcome->done(); })) << "the coroutine did not finish";
    EXPECT_FALSE(outcome->threw);
    return std::move(*outcome->value);
}

}  // namespace orvanta::testing
