/*
 * Exercises the session table the HTTP server keeps: insertion and sorted listing by id, lookup
 * that stamps a last-access time, removal by id, idle expiry, removal of everything, and ending a
 * session so its open event streams finish. Each session comes from the fixture, which builds a
 * transport whose id generator always yields "S" and a server bound to the fixture's io_context.
 * Coroutine steps such as ending a session therefore only progress when a test runs that context.
 */
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "OrvantaMCPHost/MCPHTTPServer/SessionTable.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using platform::Clock;

class SessionTableTest : public ::testing::Test {
protected:
    // The transport always hands out the id "S", so a later GET can name the session with that
    // header; lastAccessed sets where its idle time starts counting.
    SessionTable::Session session(Clock::TimePoint lastAccessed) {
        return {platform::mcp::SessionTransport::make([] { return std::string("S"); },
                                                      platform::mcp::ValidationPipeline::loopback(1), std::nullopt),
                platform::mcp::Server::make(context_.get_executor(), {"n", "v"}, nlohmann::json::object()),
                lastAccessed};
    }

    // The names of the removed sessions, found by their servers.
    static std::vector<std::string> idsOf(const std::vector<SessionTable::Session>& sessions,
                                          const std::map<std::string, const platform::mcp::Server*>& named) {
        // Removed sessions are matched to names by server pointer identity, since a Session as
        // built above holds only a transport, a server and a time.
        std::vector<std::string> ids;
        for (const auto& removed : sessions) {
            for (const auto& [id, server] : named) {
                if (removed.server.get() == server) {
                    ids.push_back(id);
                }
            }
        }
        return ids;
    }

    asio::io_context context_;
    // Value-initialised, so this is the clock's zero time point; every test times its sessions as
    // offsets from it.
    const Clock::TimePoint start_{};
};

TEST_F(SessionTableTest, UseMarksTheSessionAndUnknownIDsFindNothing) {
    SessionTable table;
    table.insert("B", session(start_));
    table.insert("A", session(start_));
    // Inserted as B then A yet listed as A then B, so ids() comes back sorted rather than in
    // insertion order.
    EXPECT_EQ(table.ids(), (std::vector<std::string>{"A", "B"}));

    // An unknown id yields nullptr; on a known id, use moves lastAccessed to the given time and
    // returns the stored session.
    EXPECT_EQ(table.use("C", start_ + 5s), nullptr);
    auto* used = table.use("B", start_ + 5s);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->lastAccessed, start_ + 5s);

    const auto removed = table.remove("B");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->lastAccessed, start_ + 5s);
    // A second removal of the same id finds nothing, and only A is left in the table.
    EXPECT_FALSE(table.remove("B"));
    EXPECT_FALSE(table.contains("B"));
    EXPECT_EQ(table.size(), 1U);
}

TEST_F(SessionTableTest, RemovesOnlySessionsIdleForLongerThanTheTimeout) {
    SessionTable table;
    std::map<std::string, const platform::mcp::Server*> named;
    const std::vector<std::pair<std::string, Clock::TimePoint>> opened = {
        {"exactly", start_ + 1s}, {"longer", start_}, {"recent", start_ + 3000s}};
    for (const auto& [id, lastAccessed] : opened) {
        auto made = session(lastAccessed);
        named[id] = made.server.get();
        table.insert(id, std::move(made));
    }

    // Now is 3601s and the timeout is 3600s. "exactly" was idle 3600s and stays, "longer" was idle
    // 3601s and goes, and "recent" was idle 601s and stays, so only idle time strictly above the
    // timeout expires.
    const auto removed = table.removeIdle(start_ + 3601s, std::chrono::duration<double>(3600.0));

    EXPECT_EQ(idsOf(removed, named), std::vector<std::string>{"longer"});
    EXPECT_EQ(table.ids(), (std::vector<std::string>{"exactly", "recent"}));
    EXPECT_EQ(table.removeAll().size(), 2U);
    EXPECT_EQ(table.size(), 0U);
}

TEST_F(SessionTableTest, EndingASessionFinishesItsStreams) {
    auto opened = session(start_);
    ASSERT_TRUE(opened.server->start(*opened.transport));
    platform::mcp::TransportRequest initialize;
    initialize.method = "POST";
    initialize.headers = {{"Accept", "application/json, text/event-stream"}, {"Content-Type", "application/json"}};
    initialize.body = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})";
    // The initialize POST establishes the session, which the GET below needs before it can open a
    // standalone stream under the id "S".
    ASSERT_EQ(opened.transport->handleRequest(initialize).status, 200);
    platform::mcp::TransportRequest get;
    get.method = "GET";
    get.headers = {{"Accept", "text/event-stream"}, {"MCP-Session-Id", "S"}};
    const auto standalone = opened.transport->handleRequest(get).stream;
    ASSERT_TRUE(standalone);

    // end takes the session by value and is a coroutine, so nothing happens until the context
    // runs; restart is needed because run returns once it is out of work, and a stopped context
    // would not run the drain below.
    asio::co_spawn(context_, SessionTable::end(std::move(opened)), asio::detached);
    context_.run();
    context_.restart();

    std::vector<platform::mcp::EventStream::Item> items;
    // Pulls items until the first one that isn't a string, so the loop stops at the stream's end
    // marker.
    auto drain = [&]() -> asio::awaitable<void> {
        do {
            items.push_back(co_await standalone->next());
        } while (std::holds_alternative<std::string>(items.back()));
    };
    asio::co_spawn(context_, std::move(drain), asio::detached);
    context_.run();
    ASSERT_EQ(items.size(), 2U);  // the priming event, then the end
    EXPECT_TRUE(std::holds_alternative<platform::mcp::EventStream::Finished>(items.back()));
}

}  // namespace
}  // namespace orvanta
