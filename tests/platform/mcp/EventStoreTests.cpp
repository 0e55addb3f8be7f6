/*
 * Checks EventStore, which appends events (stream ID, event ID, optional message, response flag)
 * and later replays those after a given event ID. It evicts the oldest events once a count limit
 * or a message-byte limit is passed. A replay returns the stream of the named event, whether that
 * event was a response, and the events that follow it.
 */
#include <gtest/gtest.h>

#include "platform/mcp/EventStore.h"

namespace orvanta::platform::mcp {
namespace {

std::vector<std::string> idsOf(const std::vector<StoredEvent>& events) {
    std::vector<std::string> ids;
    for (const auto& event : events) {
        ids.push_back(event.eventID);
    }
    return ids;
}

// Replaying after _GET_stream_1 returns only later events of the same stream that carry a message.
// _GET_stream_4 has no message and every event of stream 7 belongs elsewhere, so both are left
// out. After the response 7_5, the replay is flagged namedResponse and is empty. An unknown ID or
// an empty ID gives nothing.
TEST(EventStoreTest, ReplaysLaterMessagesOfTheSameStreamOnly) {
    EventStore store;
    store.append({"_GET_stream", "_GET_stream_1", std::nullopt});
    store.append({"7", "7_2", std::nullopt});
    store.append({"_GET_stream", "_GET_stream_3", "n1"});
    store.append({"_GET_stream", "_GET_stream_4", std::nullopt});  // priming of a replay
    store.append({"7", "7_5", "r", true});
    store.append({"_GET_stream", "_GET_stream_6", "n2"});

    const auto standalone = store.replayAfter("_GET_stream_1");
    ASSERT_TRUE(standalone);
    EXPECT_EQ(standalone->streamID, "_GET_stream");
    EXPECT_FALSE(standalone->namedResponse);
    EXPECT_EQ(idsOf(standalone->events), (std::vector<std::string>{"_GET_stream_3", "_GET_stream_6"}));

    const auto request = store.replayAfter("7_2");
    ASSERT_TRUE(request);
    EXPECT_EQ(idsOf(request->events), std::vector<std::string>{"7_5"});
    EXPECT_TRUE(request->events.front().isResponse);

    const auto afterResponse = store.replayAfter("7_5");
    ASSERT_TRUE(afterResponse);
    EXPECT_TRUE(afterResponse->namedResponse);
    EXPECT_TRUE(afterResponse->events.empty());

    EXPECT_FALSE(store.replayAfter("7_99"));
    EXPECT_FALSE(store.replayAfter(""));
}

// The default store keeps 1024 events. The 1025th append evicts s_1, so s_1 can no longer be
// replayed, while s_2 still replays the 1023 events after it.
TEST(EventStoreTest, KeepsAtMostTheNewestEvents) {
    EventStore store;
    for (int i = 1; i <= 1025; ++i) {
        store.append({"s", "s_" + std::to_string(i), "m"});
    }
    EXPECT_EQ(store.size(), 1024U);
    EXPECT_FALSE(store.replayAfter("s_1"));
    ASSERT_TRUE(store.replayAfter("s_2"));
    EXPECT_EQ(store.replayAfter("s_2")->events.size(), 1023U);
}

TEST(EventStoreTest, KeepsAtMostTheMessageBytes) {
    // With limits {100, 10}, messages may total at most 10 bytes. Events without a message add no
    // bytes: after s_1 through s_3 the total is 4 + 0 + 4 = 8.
    EventStore store(EventStoreLimits{100, 10});
    store.append({"s", "s_1", "abcd"});
    store.append({"s", "s_2", std::nullopt});
    store.append({"s", "s_3", "efgh"});
    EXPECT_EQ(store.messageBytes(), 8U);
    store.append({"s", "s_4", "ij"});
    EXPECT_EQ(store.messageBytes(), 10U);
    EXPECT_TRUE(store.replayAfter("s_1"));

    // 10 + 1 = 11 bytes is over the limit, so s_1 (4 bytes) is evicted, leaving 7. s_2 carries no
    // message and stays, so a replay after it still works.
    store.append({"s", "s_5", "k"});  // 11 bytes: the oldest message goes, and nothing else
    EXPECT_EQ(store.messageBytes(), 7U);
    EXPECT_FALSE(store.replayAfter("s_1"));
    EXPECT_TRUE(store.replayAfter("s_2"));

    // Even after evicting everything else, the 11-byte message alone still exceeds the 10-byte
    // budget, so the store ends up empty, the new event included.
    store.append({"s", "s_6", std::string(11, 'x')});  // larger than the whole budget
    EXPECT_EQ(store.size(), 0U);
    EXPECT_EQ(store.messageBytes(), 0U);
}

}  // namespace
}  // namespace orvanta::platform::mcp
