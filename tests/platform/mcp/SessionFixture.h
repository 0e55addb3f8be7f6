#pragma once
// One session as the endpoint builds it: a transport with a fixed id and a
// server object started on it, driven through handleRequest.

#include <gtest/gtest.h>

#include "McpTestSupport.h"
#include "platform/mcp/EventStream.h"
#include "platform/mcp/Server.h"
#include "platform/mcp/SessionTransport.h"

namespace orvanta::platform::mcp::testing {

inline const std::string sessionID = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override { open(sessionID); }
    // A started server is stopped before it goes (a second stop changes nothing).
    void TearDown() override {
        if (server) {
            io.run(server->stop());
        }
    }

    void open(std::string id) {
        TearDown();
        server.reset();
        transport = SessionTransport::make([id] { return id; }, ValidationPipeline::loopback(testPort), std::nullopt);
        server = Server::make(io.executor(), ServerInfo{"Example Server", "1.2.3"},
                              {{"tools", {{"listChanged", false}}}});
        installHandlers();
        ASSERT_TRUE(io.call([&] { return server->start(*transport); }));
    }

    virtual void installHandlers() {}

    TransportAnswer send(TransportRequest request) { return io.call([&] { return transport->handleRequest(std::move(request)); }); }

    EventStream::Item next(const std::shared_ptr<EventStream>& stream) { return io.run(stream->next()); }

    // The next chunk; "<finished>" or "<failed: …>" when the stream ended.
    std::string chunk(const std::shared_ptr<EventStream>& stream) {
        auto item = next(stream);
        if (auto* text = std::get_if<std::string>(&item)) {
            return *text;
        }
        if (auto* failed = std::get_if<EventStream::Failed>(&item)) {
            return "<failed: " + failed->reason + ">";
        }
        return "<finished>";
    }

    // The JSON of a chunk "id: <eventID>\ndata: <json>\n\n".
    static nlohmann::json dataOf(const std::string& chunk, const std::string& eventID) {
        const auto prefix = "id: " + eventID + "\ndata: ";
        EXPECT_EQ(chunk.substr(0, prefix.size()), prefix) << chunk;
        EXPECT_EQ(chunk.substr(chunk.size() < 2 ? 0 : chunk.size() - 2), "\n\n");
        const auto data = orvanta::testing::eventData(chunk);
        return data ? nlohmann::json::parse(*data, nullptr, false) : nullptr;
    }

    static std::string priming(const std::string& eventID) { return "id: " + eventID + "\ndata: \n\n"; }

    // Opens the session with an initialize request and drains its stream.
    void initialize(const std::string& version = "2025-06-18") {
        const auto answer = send(post(initializeBody(1, version)));
        ASSERT_EQ(answer.kind, TransportAnswer::Kind::stream);
        while (std::holds_alternative<std::string>(next(answer.stream))) {
        }
    }

    TransportRequest sessionPost(std::string body) { return post(std::move(body), sessionID); }

    TestLoop io;
    std::unique_ptr<SessionTransport> transport;  // outlives its server
    std::unique_ptr<Server> server;
};

}  // namespace orvanta::platform::mcp::testing
