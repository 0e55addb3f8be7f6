/*
 * Tests an int broadcaster that hands each broadcast to every subscribed stream, and can also
 * replay the latest value to a new subscriber. A stream is read either by polling it until it is
 * empty or by awaiting next() on an io_context. Cancelling a stream that is waiting ends it and
 * removes it from the subscriber count. A stream kept after its broadcaster is destroyed polls
 * empty.
 */
#include "OrvantaMCPService/Link/EventBroadcaster.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/OrvantaMCPService/Link/LinkTestSupport.h"

namespace orvanta {
namespace {

// Polls until poll returns an empty optional, so the result holds every queued value in order and
// leaves the stream's queue empty.
std::vector<int> drain(EventStream<int>& stream) {
    std::vector<int> values;
    while (auto value = stream.poll()) {
        values.push_back(*value);
    }
    return values;
}

TEST(EventBroadcasterTests, ReplayingBroadcasterHandsTheLatestValueToANewSubscriberFirst) {
    EventBroadcaster<int> counts(true);
    auto early = counts.subscribe();
    EXPECT_TRUE(drain(early).empty());  // nothing before the first broadcast
    counts.broadcast(1);
    counts.broadcast(2);
    counts.broadcast(3);
    // This stream subscribes after 3, so with replay on it starts at 3, not at 1 or 2.
    auto late = counts.subscribe();
    counts.broadcast(4);
    EXPECT_EQ(drain(early), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(drain(late), (std::vector<int>{3, 4}));
}

TEST(EventBroadcasterTests, PlainBroadcasterHandsOnlyLaterValues) {
    EventBroadcaster<int> events(false);
    events.broadcast(1);
    EXPECT_EQ(events.latest(), 1);  // no subscriber: only the latest value changes
    auto stream = events.subscribe();
    events.broadcast(2);
    EXPECT_EQ(drain(stream), std::vector<int>{2});
}

TEST(EventBroadcasterTests, AWaitingSubscriberWakesAndACancelledOneIsForgotten) {
    asio::io_context io;
    EventBroadcaster<int> events(false);
    auto waiting = std::make_shared<EventStream<int>>(events.subscribe());
    auto next = testing::spawn(io, waiting->next());
    // Spinning the loop for 5 ms with nothing broadcast shows that next() stays parked instead of
    // completing.
    testing::runFor(io, std::chrono::milliseconds(5));
    EXPECT_FALSE(next->done());
    events.broadcast(7);
    ASSERT_TRUE(testing::runUntil(io, [&] { return next->done(); }));
    EXPECT_EQ(*next->value, 7);

    asio::cancellation_signal cancel;
    auto cancelled = testing::spawn(io, waiting->next(), &cancel);
    testing::runFor(io, std::chrono::milliseconds(5));
    // A terminal cancel ends next() with nullopt and also drops the subscription, so the count
    // falls from 1 to 0.
    cancel.emit(asio::cancellation_type::terminal);
    ASSERT_TRUE(testing::runUntil(io, [&] { return cancelled->done(); }));
    EXPECT_EQ(*cancelled->value, std::nullopt);
    EXPECT_EQ(events.subscriberCount(), 0u);
    events.broadcast(8);  // skips the ended subscriber
    EXPECT_EQ(waiting->poll(), std::nullopt);
}

TEST(EventBroadcasterTests, StreamsOutliveTheirBroadcasterHarmlessly) {
    auto events = std::make_unique<EventBroadcaster<int>>(true);
    auto stream = events->subscribe();
    auto second = events->subscribe();
    EXPECT_EQ(events->subscriberCount(), 2u);
    { auto gone = std::move(second); }
    EXPECT_EQ(events->subscriberCount(), 1u);
    events.reset();
    // Once the broadcaster is gone, the stream still polls without error and yields nothing.
    EXPECT_EQ(stream.poll(), std::nullopt);
}

}  // namespace
}  // namespace orvanta
