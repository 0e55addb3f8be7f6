/*
 * Checks EventStream, a queue in which a producer yields string chunks and then ends it with
 * finish or fail. A consumer awaits next() and gets an Item: a chunk, Finished or Failed. Chunks
 * come out in the order they went in, and the first end is kept and repeated. A cancel wakes a
 * waiting next() with Failed and runs the onCancel handler once, unless the producer had already
 * ended. Tests run on an asio io_context or on testing::TestLoop.
 */
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/experimental/deferred.hpp>
#include <asio/experimental/parallel_group.hpp>
#include <asio/post.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>

#include <atomic>

#include "McpTestSupport.h"
#include "platform/mcp/EventStream.h"

namespace orvanta::platform::mcp {
namespace {

using Item = EventStream::Item;

// Turns an Item into its chunk text, or "<end>" for Finished or Failed, so results compare as
// plain strings.
std::string chunkOf(const Item& item) {
    const auto* chunk = std::get_if<std::string>(&item);
    return chunk ? *chunk : "<end>";
}

TEST(EventStreamTest, ConsumerReceivesEveryChunkInOrder) {
    // Producer and consumer share the loop; each chunk arrives in a turn of
    // its own, so the consumer waits and is woken for every one.
    asio::io_context consumerContext;
    const auto stream = EventStream::make();
    constexpr int count = 2000;
    // The consumer collects chunks until a non-string Item arrives. It also records whether every
    // resumption happened on consumerContext's thread and whether the end was Finished rather than
    // Failed.
    auto consumed = asio::co_spawn(
        consumerContext,
        [&]() -> asio::awaitable<std::pair<std::vector<std::string>, bool>> {
            std::vector<std::string> chunks;
            bool alwaysOnOwnThread = true;
            while (true) {
                auto item = co_await stream->next();
                alwaysOnOwnThread = alwaysOnOwnThread && consumerContext.get_executor().running_in_this_thread();
                if (!std::holds_alternative<std::string>(item)) {
                    alwaysOnOwnThread = alwaysOnOwnThread && std::holds_alternative<EventStream::Finished>(item);
                    co_return std::pair{chunks, alwaysOnOwnThread};
                }
                chunks.push_back(std::get<std::string>(std::move(item)));
            }
        },
        asio::use_future);
    // Each yield is a handler posted on its own, so the consumer waits for every chunk. finish is
    // posted after all of them and so runs last. run() returns once the coroutine is done and no
    // handlers remain.
    for (int i = 0; i < count; ++i) {
        asio::post(consumerContext, [stream, i] { stream->yield(std::to_string(i)); });
    }
    asio::post(consumerContext, [stream] { stream->finish(); });
    consumerContext.run();
    const auto [chunks, onOwnThread] = consumed.get();

    ASSERT_EQ(chunks.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(chunks[static_cast<std::size_t>(i)], std::to_string(i));
    }
    EXPECT_TRUE(onOwnThread);
}

// Chunks yielded before and between reads come out first in, first out. A chunk yielded just
// before finish is still delivered before Finished.
TEST(EventStreamTest, ChunksQueuedWhileOthersAreReadKeepTheirOrder) {
    testing::TestLoop io;
    const auto stream = EventStream::make();
    const auto read = [&] { return chunkOf(io.run(stream->next())); };
    stream->yield("a");
    stream->yield("b");
    stream->yield("c");
    EXPECT_EQ(read(), "a");
    stream->yield("d");
    EXPECT_EQ(read(), "b");
    EXPECT_EQ(read(), "c");
    EXPECT_EQ(read(), "d");
    stream->yield("e");  // after the queue was read up
    stream->finish();
    EXPECT_EQ(read(), "e");
    EXPECT_TRUE(std::holds_alternative<EventStream::Finished>(io.run(stream->next())));
    EXPECT_TRUE(std::holds_alternative<EventStream::Finished>(io.run(stream->next())));  // and stays ended
}

TEST(EventStreamTest, EndsOnceAndDropsLaterChunks) {
    testing::TestLoop io;
    struct Case {
        const char* name;
        std::function<void(EventStream&)> end;
        Item expected;
    };
    // For each way of ending, the later yield, finish and fail are ignored. The queued "a" is
    // still read first, and every next() after that repeats the first end, with its reason
    // "broken" for fail.
    const Case cases[] = {
        {"finish", [](EventStream& s) { s.finish(); }, EventStream::Finished{}},
        {"fail", [](EventStream& s) { s.fail("broken"); }, EventStream::Failed{"broken"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stream = EventStream::make();
        bool cancelNotified = false;
        stream->onCancel([&cancelNotified] { cancelNotified = true; });
        stream->yield("a");
        c.end(*stream);
        stream->yield("late");
        stream->finish();
        stream->fail("late");

        EXPECT_EQ(chunkOf(io.run(stream->next())), "a");
        for (int repeat = 0; repeat < 2; ++repeat) {
            const auto item = io.run(stream->next());
            ASSERT_EQ(item.index(), c.expected.index());
            if (const auto* failed = std::get_if<EventStream::Failed>(&item)) {
                EXPECT_EQ(failed->reason, "broken");
            }
        }
        // This cancel comes after the producer ended, so the handler is not called.
        stream->cancel();  // the producer ended first: no notice
        EXPECT_FALSE(cancelNotified);
    }
}

TEST(EventStreamTest, CancelWakesAWaitingConsumerAndNotifiesTheProducerOnce) {
    testing::TestLoop io;
    const auto stream = EventStream::make();
    std::atomic<int> notices = 0;
    stream->onCancel([&notices] { ++notices; });
    stream->yield("unread");

    // The coroutine reads "unread" and then waits on the empty stream. The cancel made through
    // io.call wakes it with Failed, and the second cancel adds no second notice.
    auto waiting = asio::co_spawn(
        io.executor(),
        [stream]() -> asio::awaitable<Item> {
            (void)co_await stream->next();  // "unread"
            co_return co_await stream->next();
        },
        asio::use_future);
    io.call([&] {
        stream->cancel();
        stream->cancel();
    });
    EXPECT_TRUE(std::holds_alternative<EventStream::Failed>(waiting.get()));
    EXPECT_EQ(notices.load(), 1);

    // After a cancel, yields are dropped and next() keeps returning Failed.
    io.call([&] { stream->yield("after"); });
    EXPECT_TRUE(std::holds_alternative<EventStream::Failed>(io.run(stream->next())));
}

TEST(EventStreamTest, AWaitLosingARaceLeavesTheStreamUsable) {
    // The endpoint races next() against the peer going away; the losing wait
    // is cancelled per operation and must not end or empty the stream.
    asio::io_context context;
    const auto watched = EventStream::make();
    const auto other = EventStream::make();
    // The parallel group waits for the first of the two next() calls. Element 0 of the result
    // lists the operations in order of completion, so [0] is the index of the winner, 1 when the
    // other stream wins.
    auto race = [](std::shared_ptr<EventStream> a, std::shared_ptr<EventStream> b) -> asio::awaitable<std::size_t> {
        const auto executor = co_await asio::this_coro::executor;
        auto group = asio::experimental::make_parallel_group(asio::co_spawn(executor, a->next(), asio::experimental::deferred),
                                                             asio::co_spawn(executor, b->next(), asio::experimental::deferred));
        auto result = co_await group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
        co_return std::get<0>(result)[0];
    };
    auto winner = asio::co_spawn(context, race(watched, other), asio::use_future);
    asio::post(context, [other] { other->yield("x"); });
    context.run();
    EXPECT_EQ(winner.get(), 1U);

    // The losing next() on watched was cancelled for that operation alone. It must not have ended
    // or emptied the stream, so a chunk yielded afterwards still arrives.
    watched->yield("y");
    // run() returned once it ran out of work, so the context must be restarted before it can run
    // again.
    context.restart();
    auto after = asio::co_spawn(context, watched->next(), asio::use_future);
    context.run();
    EXPECT_EQ(chunkOf(after.get()), "y");
}

// Two handlers installed after the cancel bring the count to 1 in all, not 2.
TEST(EventStreamTest, HandlerInstalledAfterCancelStillRunsOnce) {
    const auto stream = EventStream::make();
    stream->cancel();
    int notices = 0;
    stream->onCancel([&notices] { ++notices; });
    stream->onCancel([&notices] { ++notices; });
    EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace orvanta::platform::mcp
