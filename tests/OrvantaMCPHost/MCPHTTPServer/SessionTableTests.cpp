#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "OrvantaMCPHost/MCPHTTPServer/SessionTable.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using platform::Clock;

class SessionTableTest : public ::testing::Test {
protected:
    SessionTable::Session session(Clock::TimePoint lastAccessed) {
        return {platform::mcp::Server::make(context_.get_executor(), {"n", "v"}, nlohmann::json::object()),
                platform::mcp::SessionTransport::make([] { return std::string("S"); },
                                                      platform::mcp::ValidationPipeline::loopback(1), std::nullopt),
                lastAccessed};
    }

    static std::vector<std::string> idsOf(const std::vector<SessionTable::Session>& sessions,
                                          const std::vector<std::pair<std::string, const SessionTable::Session*>>& named) {
        std::vector<std::string> ids;
        for (const auto& removed : sessions) {
            for (const auto& [id, original] : named) {
                if (removed.server == original->server) {
                    ids.push_back(id);
                }
            }
        }
        return ids;
    }

    asio::io_context context_;
    const Clock::TimePoint start_{};
};

TEST_F(SessionTableTest, UseMarksTheSessionAndUnknownIDsFindNothing) {
    SessionTable table;
    table.insert("B", session(start_));
    table.insert("A", session(start_));
    EXPECT_EQ(table.ids(), (std::vector<std::string>{"A", "B"}));

    EXPECT_EQ(table.use("C", start_ + 5s), nullptr);
    auto* used = table.use("B", start_ + 5s);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->lastAccessed, start_ + 5s);

    const auto removed = table.remove("B");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->lastAccessed, start_ + 5s);
    EXPECT_FALSE(table.remove("B"));
    EXPECT_FALSE(table.contains("B"));
    EXPECT_EQ(table.size(), 1U);
}

TEST_F(SessionTableTest, RemovesOnlySessionsIdleForLongerThanTheTimeout) {
    SessionTable table;
    const auto exactlyTimeout = session(start_ + 1s);
    const auto longer = session(start_);
    const auto recent = session(start_ + 3000s);
    table.insert("exactly", exactlyTimeout);
    table.insert("longer", longer);
    table.insert("recent", recent);

    const auto removed = table.removeIdle(start_ + 3601s, std::chrono::duration<double>(3600.0));

    EXPECT_EQ(idsOf(removed, {{"exactly", &exactlyTimeout}, {"longer", &longer}, {"recent", &recent}}),
              std::vector<std::string>{"longer"});
    EXPECT_EQ(table.ids(), (std::vector<std::string>{"exactly", "recent"}));
    EXPECT_EQ(table.removeAll().size(), 2U);
    EXPECT_EQ(table.size(), 0U);
}

TEST_F(SessionTableTest, EndingASessionDisconnectsItsTransport) {
    const auto opened = session(start_);
    ASSERT_TRUE(opened.server->start(opened.transport));
    asio::co_spawn(context_, SessionTable::end(opened), asio::detached);
    context_.run();
    EXPECT_FALSE(opened.server->start(opened.transport));
    // A terminated transport refuses every request.
    platform::mcp::TransportRequest request;
    request.method = "GET";
    EXPECT_EQ(opened.transport->handleRequest(request).status, 404);
}

}  // namespace
}  // namespace orvanta
