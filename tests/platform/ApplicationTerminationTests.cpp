/*
 * Tests ApplicationTermination, which asks a delegate whether to end and calls an exit callback,
 * and onMainThread, which hops from an asio loop to a QueuedMainThread and back. A "later" reply
 * leaves the application terminating until replyToApplicationShouldTerminate decides, "cancel" or
 * a false reply keeps it running, and "now" exits at once. The last test runs the loop on its own
 * thread while the test thread drives the main-thread queue.
 */
#include "platform/ApplicationTermination.h"
#include "platform/QueuedMainThread.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace orvanta::platform {
namespace {

TEST(ApplicationTermination, ALaterReplyEndsTheApplicationOnlyWhenGiven) {
    int asked = 0;
    int exits = 0;
    ApplicationTermination application([&] { ++asked; return TerminateReply::later; }, [&] { ++exits; });

    application.terminate();
    EXPECT_TRUE(application.isTerminating());
    EXPECT_EQ(exits, 0);
    // With one request pending, a second terminate must not ask the delegate again, so asked stays
    // 1.
    application.terminate();  // a second request while the first is pending
    EXPECT_EQ(asked, 1) << "the delegate's stop runs once";

    application.replyToApplicationShouldTerminate(true);
    EXPECT_EQ(exits, 1);
    // After the exit, another terminate and reply must leave exits at 1.
    application.terminate();
    application.replyToApplicationShouldTerminate(true);
    EXPECT_EQ(exits, 1);
}

TEST(ApplicationTermination, NowEndsAtOnceAndCancelKeepsRunning) {
    int exits = 0;
    TerminateReply reply = TerminateReply::cancel;
    ApplicationTermination application([&] { return reply; }, [&] { ++exits; });
    application.terminate();
    EXPECT_FALSE(application.isTerminating());
    EXPECT_EQ(exits, 0);
    reply = TerminateReply::later;
    application.terminate();
    // A false reply to a pending "later" cancels it, so the application is running again and has
    // not exited.
    application.replyToApplicationShouldTerminate(false);
    EXPECT_FALSE(application.isTerminating());
    EXPECT_EQ(exits, 0);
    reply = TerminateReply::now;
    application.terminate();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(application.hasExited());
}

TEST(MainThread, WorkFromTheLoopRunsOnTheMainThreadAndTheLoopResumesAfterIt) {
    QueuedMainThread mainThread;
    asio::io_context loop;
    // The work guard keeps loop.run from returning while the coroutine waits on the main thread;
    // resetting it lets run return, so join finishes.
    auto work = asio::make_work_guard(loop);
    std::thread loopThread([&] { loop.run(); });

    const auto mainThreadID = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread::id resumedOn;
    bool done = false;
    auto operation = [&]() -> asio::awaitable<void> {
        std::function<void()> record = [&] { ranOn = std::this_thread::get_id(); };
        co_await onMainThread(mainThread, std::move(record));
        resumedOn = std::this_thread::get_id();
        // done is set through the main-thread queue, so it is written on the thread that runUntil
        // polls it from.
        mainThread.post([&] { done = true; });
    };
    asio::co_spawn(loop, std::move(operation), asio::detached);
    EXPECT_TRUE(mainThread.runUntil([&] { return done; }));
    EXPECT_EQ(ranOn, mainThreadID);
    EXPECT_EQ(resumedOn, loopThread.get_id());

    work.reset();
    loopThread.join();
}

}  // namespace
}  // namespace orvanta::platform
