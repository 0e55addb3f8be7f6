#pragma once
// The main thread as an executor: the user interface's event loop in the
// application, a plain queue in tests and tools. Work posted from any thread
// runs on the main thread, in posting order; posting never waits for it.

#include <asio/async_result.hpp>
#include <asio/associated_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <functional>
#include <memory>
#include <utility>

namespace orvanta::platform {

class MainThreadExecutor {
public:
    virtual ~MainThreadExecutor() = default;
    virtual void post(std::function<void()> work) = 0;
};

// Runs `work` on the main thread and resumes the awaiting coroutine on its
// own executor afterwards; neither thread blocks on the other.
inline asio::awaitable<void> onMainThread(MainThreadExecutor& mainThread, std::function<void()> work) {
    auto initiation = [&mainThread, work = std::move(work)](auto handler) mutable {
        auto executor = asio::get_associated_executor(handler);
        // std::function needs a copyable target; the handler is move-only.
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        mainThread.post([work = std::move(work), shared, executor]() {
            work();
            asio::post(executor, [shared]() { std::move (*shared)(); });
        });
    };
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(std::move(initiation), asio::use_awaitable);
}

}  // namespace orvanta::platform
