#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "EndpointHarness.h"
#include "platform/http/HTTPResponseEncoder.h"

namespace orvanta {
namespace {

using nlohmann::json;
using testing::Endpoint;
using testing::RawHTTPClient;

// Far beyond any stack: copying, comparing or writing such a value
// recursively would crash the server.
constexpr int crushingDepth = 150'000;

std::string nestedArrays(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

std::string nestedObjects(int depth) {
    std::string text;
    for (int level = 0; level < depth; ++level) {
        text += "{\"a\":";
    }
    text += "1";
    text += std::string(static_cast<std::size_t>(depth), '}');
    return text;
}

std::string message(const std::string& head, const std::string& deep) { return "{\"jsonrpc\":\"2.0\"," + head + deep + "}"; }

class EndpointAbuseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(endpoint_.start());
        RawHTTPClient opener(endpoint_.port());
        session_ = endpoint_.openSession(opener);
    }

    // The session still answers: nothing above took the server down.
    void expectStillServing() {
        RawHTTPClient client(endpoint_.port());
        const auto ping = client.exchange(endpoint_.post(testing::requestBody(99, "ping"), session_));
        EXPECT_EQ(ping.head.status, 200);
        EXPECT_NE(ping.body.find("\"id\":99"), std::string::npos);
    }

    Endpoint endpoint_;
    std::string session_;
};

TEST_F(EndpointAbuseTest, CrushinglyDeepBodiesAreRefusedOnEveryRoad) {
    const std::string arrays = nestedArrays(crushingDepth);
    const std::string objects = nestedObjects(crushingDepth);
    struct Case {
        const char* name;
        std::string body;
        bool withSession;
        int status;
    };
    const Case cases[] = {
        {"initialize without session, array params", message(R"("id":1,"method":"initialize","params":)", arrays), false, 400},
        {"initialize without session, object params", message(R"("id":1,"method":"initialize","params":)", objects), false, 400},
        {"initialize in a session", message(R"("id":1,"method":"initialize","params":)", objects), true, 400},
        {"tool arguments", message(R"("id":2,"method":"tools/call","params":{"name":"list_apps","arguments":)", objects + "}"), true, 400},
        {"notification", message(R"("method":"notifications/initialized","params":)", arrays), true, 400},
        {"notification without session", message(R"("method":"notifications/initialized","params":)", arrays), false, 400},
        {"response from the client", message(R"("id":3,"result":)", objects), true, 400},
        {"batch in a session", testing::batchOf(message(R"("id":4,"method":"ping","params":)", arrays)), true, 400},
        {"batch without session", testing::batchOf(message(R"("id":4,"method":"initialize","params":)", objects)), false, 400},
        {"bare nesting", arrays, true, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHTTPClient client(endpoint_.port());
        const auto response = client.exchange(endpoint_.post(c.body, c.withSession ? std::optional(session_) : std::nullopt));
        EXPECT_EQ(response.head.status, c.status);
        expectStillServing();
    }
}

TEST_F(EndpointAbuseTest, DeepButAllowedArgumentsAreAnswered) {
    RawHTTPClient client(endpoint_.port());
    const std::string body =
        message(R"("id":5,"method":"tools/call","params":{"name":"list_apps","arguments":{"extra":)", nestedArrays(500) + "}}");
    const auto response = client.exchange(endpoint_.post(body, session_));
    EXPECT_EQ(response.head.status, 200);
    EXPECT_NE(response.body.find("\"id\":5"), std::string::npos);
}

// The 413 goes out before the body arrives; the body is then read and thrown
// away, so that closing does not reset the connection under the answer.
TEST_F(EndpointAbuseTest, DeclaredOversizedBodiesAlwaysGet413) {
    for (const std::size_t size : {std::size_t{5'000'000}, std::size_t{10'000'000}}) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            SCOPED_TRACE(std::to_string(size) + " bytes, attempt " + std::to_string(attempt));
            RawHTTPClient client(endpoint_.port());
            client.send(endpoint_.post(std::string(size, 'x'), session_));
            EXPECT_EQ(client.readToEnd(), platform::http::payloadTooLargeResponse);
        }
    }
    expectStillServing();
}

TEST_F(EndpointAbuseTest, APeerThatNeverFinishesItsRefusedBodyIsClosedOnAfterTheDrainTime) {
    RawHTTPClient client(endpoint_.port());
    client.send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10000000\r\n\r\n" + std::string(100'000, 'x'));
    // The answer ends with the server's half of the connection...
    EXPECT_EQ(client.readToEnd(), platform::http::payloadTooLargeResponse);
    // ...and the server stops reading the rest after a while: sending fails
    // once it has closed its side for good.
    bool closed = false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!closed && std::chrono::steady_clock::now() < limit) {
        try {
            client.send(std::string(16'384, 'x'));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } catch (const std::runtime_error&) {
            closed = true;
        }
    }
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace orvanta
