#pragma once
// Runs a blocking call on a thread of its own, so the event loop that awaits
// it goes on serving; the result comes back to the awaiting coroutine's
// executor. Cancelling the awaiting operation (asio per-operation
// cancellation) asks the call to stop through its std::stop_token; the call
// decides how soon it returns. The executor's context is kept busy until the
// result is delivered, so run() does not return in between; its owner must
// not destroy it before then (cancel the await and let it finish first).

#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

namespace orvanta::platform {

// Throws what the call throws, or std::system_error when no thread can be
// started. Name the call before awaiting (the g++ 12 trap in EventLoop.h).
template <class Call>
    requires std::is_invocable_v<Call&, std::stop_token>
asio::awaitable<std::invoke_result_t<Call&, std::stop_token>> runOnOwnThread(Call call) {
    using Result = std::invoke_result_t<Call&, std::stop_token>;
    auto initiate = [](auto handler, Call blockingCall) {
        auto stop = std::make_shared<std::stop_source>();
        auto slot = asio::get_associated_cancellation_slot(handler);
        if (slot.is_connected()) {
            slot.assign([stop](asio::cancellation_type) { stop->request_stop(); });
        }
        auto work = asio::make_work_guard(asio::get_associated_executor(handler));
        std::thread([handler = std::move(handler), blockingCall = std::move(blockingCall), stop,
                     work = std::move(work)]() mutable {
            std::optional<Result> result;
            std::exception_ptr failure;
            try {
                result.emplace(blockingCall(stop->get_token()));
            } catch (...) {
                failure = std::current_exception();  // rethrown in the awaiting coroutine
            }
            // The work guard goes with the result and ends on the loop: once
            // the result is posted, this thread touches the loop no more.
            auto executor = asio::get_associated_executor(handler);
            auto deliver = [handler = std::move(handler), failure, result = std::move(result),
                            work = std::move(work)]() mutable {
                asio::get_associated_cancellation_slot(handler).clear();
                std::move(handler)(failure, std::move(result));
            };
            asio::post(std::move(executor), std::move(deliver));
        }).detach();
    };
    auto result = co_await asio::async_initiate<decltype(asio::use_awaitable),
                                                void(std::exception_ptr, std::optional<Result>)>(
        std::move(initiate), asio::use_awaitable, std::move(call));
    co_return std::move(*result);
}

}  // namespace orvanta::platform
