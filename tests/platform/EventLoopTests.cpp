/*
 * Tests EventLoop, which runs work posted to its executor on one thread of its own. Results come
 * back through futures from asio::use_future, so each test blocks until the loop thread has run
 * the posted work. A handler that throws is logged as an error, and later work still runs. stop
 * destroys suspended coroutines before it returns.
 */
#include "platform/EventLoop.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/use_future.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/Log.h"

namespace orvanta::platform {
namespace {

TEST(EventLoopTests, RunsPostedWorkOnItsOneThread) {
    EventLoop loop;
    EXPECT_FALSE(loop.runningInThisThread());
    // Both handlers run on the loop's thread, which differs from the test thread;
    // runningInThisThread is true only there.
    auto first = asio::post(loop.executor(), asio::use_future([&] { return std::this_thread::get_id(); }));
    auto second = asio::post(loop.executor(), asio::use_future([&] {
                                 EXPECT_TRUE(loop.runningInThisThread());
                                 return std::this_thread::get_id();
                             }));
    const auto thread = first.get();
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(second.get(), thread);
}

TEST(EventLoopTests, AThrowingHandlerIsLoggedAndTheLoopGoesOn) {
    LogCapture capture;
    EventLoop loop;
    asio::post(loop.executor(), [] { throw std::runtime_error("boom"); });
    // Waiting for this second result ensures the throwing handler has already run, so its log
    // record exists.
    auto after = asio::post(loop.executor(), asio::use_future([] { return 7; }));
    EXPECT_EQ(after.get(), 7);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].level, LogLevel::error);
    EXPECT_EQ(records[0].message, "Event loop handler failed: boom");
}

// Holds `held` in its frame for as long as it waits.
asio::awaitable<void> waitForAnHour(std::shared_ptr<int> held, EventLoop::Executor executor) {
    // The hour-long timer keeps the frame, and the shared counter in it, suspended for longer than
    // the test runs, so only stop can end it.
    asio::steady_timer timer(executor, std::chrono::hours(1));
    co_await timer.async_wait(asio::use_awaitable);
    *held += 1;
}

TEST(EventLoopTests, StopDestroysSuspendedWorkBeforeItReturns) {
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    EventLoop loop;
    asio::co_spawn(loop.executor(), waitForAnHour(std::move(alive), loop.executor()), asio::detached);
    // Waiting on an empty handler ensures the coroutine has reached its wait before stop is
    // called.
    asio::post(loop.executor(), asio::use_future([] {})).get();
    EXPECT_FALSE(watch.expired());
    loop.stop();
    EXPECT_TRUE(watch.expired());
    loop.stop();  // idempotent
    // A posted handler that ran after stop would record a test failure.
    asio::post(loop.executor(), [] { ADD_FAILURE() << "work after stop() ran"; });
}

}  // namespace
}  // namespace orvanta::platform
