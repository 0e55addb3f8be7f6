#pragma once
// The way into one event loop from other threads, and the roll of sockets that
// live on it. Once the gate is shut nothing more is posted or enrolled, so a
// caller that outlives the loop is refused instead of touching a dead loop.

#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvanta::platform::http {

// A listener or connection on the loop; shutting the loop down closes it.
class EventLoopMember {
public:
    virtual ~EventLoopMember() = default;
    // Closes at once; runs on the loop.
    virtual void closeOnLoop() = 0;
};

class EventLoopGate {
public:
    using Executor = asio::io_context::executor_type;

    explicit EventLoopGate(Executor loop) : loop_(std::move(loop)) {}

    [[nodiscard]] Executor executor() const { return loop_; }
    // False once shut: the loop may be gone by then.
    [[nodiscard]] bool runningInLoop() {
        std::lock_guard lock(mutex_);
        return !shut_ && loop_.running_in_this_thread();
    }

    // Posts `job` to the loop. Refused once shut, and then `job` is left as it was.
    template <class Job>
    [[nodiscard]] bool post(Job&& job) {
        std::lock_guard lock(mutex_);
        if (shut_) {
            return false;
        }
        asio::post(loop_, std::forward<Job>(job));
        return true;
    }

    // Keeps `member` until it leaves or the gate shuts. Refused once shut:
    // the caller then closes the member itself.
    [[nodiscard]] bool enroll(std::shared_ptr<EventLoopMember> member);
    void leave(const EventLoopMember* member);

    // Shuts the gate and hands back the members still enrolled, to be closed
    // on the loop.
    [[nodiscard]] std::vector<std::shared_ptr<EventLoopMember>> shut();

private:
    std::mutex mutex_;
    bool shut_ = false;
    Executor loop_;
    std::unordered_map<const EventLoopMember*, std::shared_ptr<EventLoopMember>> members_;
};

namespace detail {

template <class Operation, class Handler>
struct LoopCall {
    EventLoopGate::Executor loop;
    Operation operation;
    Handler handler;
    void operator()() { asio::co_spawn(loop, std::move(operation), std::move(handler)); }
};

}  // namespace detail

// Runs `operation` (a function returning asio::awaitable<std::error_code>) on
// the gate's loop and resumes the caller on its own executor with the result.
// A shut gate gives `refusal` without running anything.
template <class Operation>
asio::awaitable<std::error_code> runOnLoop(std::shared_ptr<EventLoopGate> gate, Operation operation,
                                           std::error_code refusal) {
    return asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr, std::error_code)>(
        [gate = std::move(gate), refusal](auto handler, Operation op) {
            detail::LoopCall<Operation, decltype(handler)> call{gate->executor(), std::move(op), std::move(handler)};
            if (gate->post(std::move(call))) {
                return;
            }
            auto callerExecutor = asio::get_associated_executor(call.handler);
            asio::post(callerExecutor, [handler = std::move(call.handler), refusal]() mutable {
                std::move(handler)(std::exception_ptr{}, refusal);
            });
        },
        asio::use_awaitable, std::move(operation));
}

}  // namespace orvanta::platform::http
