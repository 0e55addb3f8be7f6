#include "platform/TurnQueue.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::platform {
namespace {

// Each taker notes when its turn begins, then yields to the loop twice
// before its turn ends: a second taker would run in between if turns overlapped.
asio::awaitable<void> takeTurn(TurnQueue& queue, std::vector<std::string>& trace, std::string name) {
    const auto turn = co_await queue.take();
    trace.push_back(name + " begins");
    for (int step = 0; step < 2; ++step) {
        co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
    }
    trace.push_back(name + " ends");
}

TEST(TurnQueueTests, TakersRunOneAfterAnotherInTheOrderTheyCame) {
    asio::io_context io;
    TurnQueue queue(io.get_executor());
    std::vector<std::string> trace;
    for (const char* name : {"first", "second", "third"}) {
        asio::co_spawn(io, takeTurn(queue, trace, name), asio::detached);
    }
    io.run();
    EXPECT_EQ(trace, (std::vector<std::string>{"first begins", "first ends", "second begins", "second ends",
                                               "third begins", "third ends"}));
    EXPECT_FALSE(queue.isBusy());
}

}  // namespace
}  // namespace orvanta::platform
