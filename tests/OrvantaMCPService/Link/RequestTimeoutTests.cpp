/*
 * Tests withRequestTimeout, which runs an operation that awaits a reply while a 60 s sleep runs on
 * a manual clock. It also tests PendingReplies, the table of per-request waiters that are resolved
 * by identifier. The fixture's start spawns a call whose operation registers a waiter, awaits it
 * and then unregisters it. It spins the loop until the sleeper and the pending entry both exist,
 * so each test can move time or resolve replies in a set order. A reply, a failing or throwing
 * operation, a caller's cancel or the timeout each end the call, and the expected error text names
 * the label passed in.
 */
#include "OrvantaMCPService/Link/RequestTimeout.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "OrvantaMCPService/Link/PendingReplies.h"
#include "platform/ManualClock.h"
#include "tests/OrvantaMCPService/CompanionTestSupport.h"
#include "tests/OrvantaMCPService/Link/LinkTestSupport.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;

// Request identifiers.
constexpr RequestID A = 1;
constexpr RequestID B = 2;
constexpr RequestID C = 3;
// This identifier is never added, so resolving it must leave the table untouched.
constexpr RequestID unknown = 99;

class RequestTimeoutTests : public ::testing::Test {
protected:
    // A request as the clients make it: its waiter is stored in `pending_`
    // and removed again when the wait ends.
    std::shared_ptr<testing::Outcome<ReplyOutcome<int>>> start(RequestID id,
                                                               asio::cancellation_signal* cancel = nullptr) {
        // The operation registers its waiter before awaiting so that a reply can find it by id,
        // and removes it once the wait returns.
        auto operation = [this, id]() -> asio::awaitable<ReplyOutcome<int>> {
            auto waiter = std::make_shared<ReplyWaiter<int>>(io_.get_executor());
            pending_.add(id, waiter);
            auto outcome = co_await waiter->wait();
            pending_.remove(id);
            co_return outcome;
        };
        auto call = testing::spawn(io_, withRequestTimeout<int>("app", 60s, clock_, std::move(operation)), cancel);
        // Waiting for exactly one sleeper and the pending entry ensures both the timer and the
        // waiter are in place before a test advances the clock or resolves.
        EXPECT_TRUE(runUntil(io_, [&] { return clock_->sleeperCount() == 1 && pending_.contains(id); }));
        return call;
    }

    void advance(platform::Clock::Duration duration) {
        // The manual clock moves only here, and the 5 ms of loop time lets any sleeper it woke
        // actually run.
        clock_->advance(duration);
        testing::runFor(io_, 5ms);
    }

    asio::io_context io_;
    std::shared_ptr<platform::ManualClock> clock_ = std::make_shared<platform::ManualClock>();
    PendingReplies<int> pending_;
};

TEST_F(RequestTimeoutTests, AReplyAt59SecondsWins) {
    auto call = start(A);
    advance(59s);
    EXPECT_FALSE(call->done());
    // Resolving A at 59 s, one second before the deadline, completes the waiter with 42 before the
    // timeout can fire.
    pending_.resolve(A, 42);
    ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));
    EXPECT_EQ(**call->value, 42);
    EXPECT_EQ(clock_->sleeperCount(), 0u);  // the timer was cancelled
    EXPECT_EQ(pending_.size(), 0u);
}

TEST_F(RequestTimeoutTests, NoReplyFailsAt60SecondsAndALaterReplyIsDropped) {
    auto call = start(A);
    advance(59s);
    EXPECT_FALSE(call->done());
    // Reaching 60 s fires the timeout: the call fails with a transport error naming both the "app"
    // label and the duration.
    advance(1s);
    ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));
    EXPECT_EQ(call->value->error(),
              ServiceClientError::transport(ServiceRemoteError{"The app request timed out after 60s"}));
    // The timeout also clears A's pending entry, so the later reply has nothing to complete.
    EXPECT_FALSE(pending_.contains(A));
    advance(1s);
    pending_.resolve(A, 42);  // at 61 s: nobody waits any more
    EXPECT_EQ(pending_.size(), 0u);
}

TEST_F(RequestTimeoutTests, AFailingOperationEndsTheCallAtOnce) {
    auto failing = []() -> asio::awaitable<ReplyOutcome<int>> {
        co_return unexpected(ServiceClientError::transport(ServiceRemoteError{"XPC Mach connection error: gone"}));
    };
    auto call = testing::spawn(io_, withRequestTimeout<int>("app", 60s, clock_, failing));
    ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));  // the clock never moves
    EXPECT_EQ(call->value->error(),
              ServiceClientError::transport(ServiceRemoteError{"XPC Mach connection error: gone"}));
    // An operation that finishes on its own leaves no sleeper behind.
    EXPECT_EQ(clock_->sleeperCount(), 0u);
}

TEST_F(RequestTimeoutTests, CancellingTheCallerEndsTheWaitAtOnce) {
    asio::cancellation_signal cancel;
    auto call = start(A, &cancel);
    // The cancel comes right after start with no time passed, so the result is the cancelled error
    // rather than a timeout.
    cancel.emit(asio::cancellation_type::terminal);
    ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));
    EXPECT_EQ(call->value->error(), ServiceClientError::cancelled());
    EXPECT_FALSE(pending_.contains(A));
    EXPECT_EQ(clock_->sleeperCount(), 0u);
}

TEST_F(RequestTimeoutTests, AnOperationWithoutOutcomeProducesNoResult) {
    auto throwing = []() -> asio::awaitable<ReplyOutcome<int>> {
        throw std::runtime_error("broken");
        co_return 0;
    };
    // Here the label is "MCP server", and the thrown exception becomes a transport error naming it
    // instead of escaping the call.
    auto call = testing::spawn(io_, withRequestTimeout<int>("MCP server", 60s, clock_, throwing));
    ASSERT_TRUE(runUntil(io_, [&] { return call->done(); }));
    EXPECT_EQ(call->value->error(),
              ServiceClientError::transport(ServiceRemoteError{"The MCP server request produced no result"}));
}

TEST_F(RequestTimeoutTests, TwoRequestsGetTheirOwnRepliesInAnyOrder) {
    auto first = start(A);
    // This operation skips the removal step; its entry still goes away because resolve removes the
    // entry it completes, as the last test shows.
    auto second = testing::spawn(io_, withRequestTimeout<int>("app", 60s, clock_, [this]() -> asio::awaitable<ReplyOutcome<int>> {
        auto waiter = std::make_shared<ReplyWaiter<int>>(io_.get_executor());
        pending_.add(B, waiter);
        co_return co_await waiter->wait();
    }));
    ASSERT_TRUE(runUntil(io_, [&] { return pending_.contains(B); }));
    // Resolving B before A shows that each reply reaches the waiter registered under its own id.
    pending_.resolve(B, 2);
    pending_.resolve(A, 1);
    ASSERT_TRUE(runUntil(io_, [&] { return first->done() && second->done(); }));
    EXPECT_EQ(**first->value, 1);
    EXPECT_EQ(**second->value, 2);
}

TEST(PendingRepliesTests, EachWaiterIsCompletedExactlyOnce) {
    asio::io_context io;
    PendingReplies<int> pending;
    std::vector<std::shared_ptr<ReplyWaiter<int>>> waiters;
    for (const RequestID id : {A, B, C}) {
        waiters.push_back(std::make_shared<ReplyWaiter<int>>(io.get_executor()));
        pending.add(id, waiters.back());
    }
    // An unknown id changes nothing, and all three entries remain.
    pending.resolve(unknown, 1);
    EXPECT_EQ(pending.size(), 3u);
    pending.resolve(A, 1);
    pending.resolve(A, 2);  // a second resolve finds no entry
    const auto closed = ServiceClientError::transport(ServiceRemoteError{"Client disconnected"});
    // failAll completes every waiter still listed, here B and C, with the same error and empties
    // the table.
    pending.failAll(closed);
    EXPECT_EQ(pending.size(), 0u);
    pending.resolve(B, 3);  // after failAll: dropped

    // Waiters keep their outcome after completion, so awaiting them only now still gives A's first
    // reply of 1 and the disconnect error for B and C.
    EXPECT_EQ(*testing::await(io, waiters[0]->wait()), 1);
    EXPECT_EQ(testing::await(io, waiters[1]->wait()).error(), closed);
    EXPECT_EQ(testing::await(io, waiters[2]->wait()).error(), closed);
}

}  // namespace
}  // namespace orvanta
