// The endpoint process under clients that misbehave: connections held idle
// or left with half a request, streams dropped in the middle, sessions never
// ended. Others must be served meanwhile, and the server's descriptors and
// memory must come back near where they started.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/ServerProcess.h"
#include "platform/OpenFileLimit.h"
#include "tests/OrvantaMCPHost/MCPHTTPServer/RawHTTPClient.h"
#include "tests/soak/ProcessFigures.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using testing::Headers;
using testing::ProcessFigures;
using testing::RawHTTPClient;
using testing::requestText;

// The endpoint's own descriptors (listener, epoll, pipes, log) stay; a few
// more may linger for a moment in a lingering close.
constexpr int descriptorSlack = 4;
// Generous: an AddressSanitizer build on a loaded machine.
constexpr double memorySlackMiB = 64;
constexpr auto serveLimit = 5s;
// The server hands freed heap pages back a second after a burst ends.
constexpr auto trimDelay = 1500ms;

std::string requestBody(int id, const std::string& method, const nlohmann::json& params) {
    return nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump();
}

class EndpointSoak : public ::testing::Test {
protected:
    void SetUp() override {
        if (platform::raiseOpenFileLimit() < 4096) {  // the held clients are ours too
            GTEST_SKIP() << "needs an open-file limit of at least 4096";
        }
        std::vector<std::string> arguments{ORVANTA_ENDPOINT_FIXTURE, "--port", "0", "--data",
                                           ORVANTA_FIXTURES_DIR "/sample.json"};
        if (deadline_) {
            arguments.insert(arguments.end(), {"--deadline", std::to_string(deadline_->count())});
        }
        server_ = std::make_unique<bench::ServerProcess>(arguments, folder_.path() / "endpoint.log");
        const std::string& url = server_->url();  // http://127.0.0.1:N/mcp
        const auto colon = url.rfind(':');
        port_ = std::stoi(url.substr(colon + 1, url.find('/', colon) - colon - 1));
        (void)serveNewClient();  // warm up before the baseline
        baseline_ = figures();
    }

    ProcessFigures figures() const { return ProcessFigures::of(server_->pid()); }

    Headers headers(const std::optional<std::string>& session = std::nullopt) const {
        return testing::mcpHeaders(port_, session);
    }

    std::string post(const std::string& body, const std::optional<std::string>& session = std::nullopt) const {
        return requestText("POST", "/mcp", headers(session), body);
    }

    std::string initialize() const {
        return post(requestBody(1, "initialize",
                                {{"protocolVersion", "2025-06-18"},
                                 {"capabilities", nlohmann::json::object()},
                                 {"clientInfo", {{"name", "soak"}, {"version", "1"}}}}));
    }

    std::string toolCall(const std::string& session) const {
        return post(requestBody(2, "tools/call", {{"name", "list_apps"}, {"arguments", nlohmann::json::object()}}),
                    session);
    }

    std::string openSession(RawHTTPClient& client) const {
        client.send(initialize());
        const auto head = client.readHead();
        EXPECT_EQ(head.status, 200);
        (void)client.readBody(head);
        return head.header("MCP-Session-Id").value_or("");
    }

    // A new client opens a session, calls a tool and ends the session, all
    // answered; how long that took.
    std::chrono::milliseconds serveNewClient() const {
        const auto start = std::chrono::steady_clock::now();
        RawHTTPClient client(port_);
        const std::string session = openSession(client);
        const auto call = client.exchange(toolCall(session));
        EXPECT_EQ(call.head.status, 200);
        EXPECT_NE(call.body.find("Sample App"), std::string::npos) << call.body;
        EXPECT_EQ(client.exchange(requestText("DELETE", "/mcp", headers(session))).head.status, 200);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_LT(took, serveLimit);
        return took;
    }

    // Whether the server's descriptors come back to the baseline.
    bool descriptorsSettle() const {
        return testing::pollUntil([&] { return figures().descriptors <= baseline_.descriptors + descriptorSlack; },
                                  10s);
    }

    void report(const std::string& line) const { std::cout << "[soak] " << line << std::endl; }

    testing_support::TemporaryFolder folder_;
    // Keeps freed memory from piling up in the sanitizer's quarantine, which
    // would look like growth; use-after-free is still caught.
    testing_support::ScopedEnvironment asanOptions_{
        "ASAN_OPTIONS", std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
                            ":quarantine_size_mb=2"};
    // The endpoint's read deadlines, when not its own 75 s and 60 s.
    std::optional<std::chrono::seconds> deadline_;
    std::unique_ptr<bench::ServerProcess> server_;
    int port_ = 0;
    ProcessFigures baseline_;
};

// The endpoint with read deadlines of 2 s instead of 75 s and 60 s, so that
// what they free is seen in seconds.
class EndpointSoakWithDeadlines : public EndpointSoak {
protected:
    EndpointSoakWithDeadlines() { deadline_ = 2s; }
};

// Twice: the memory the first wave grows is reused by the second, not added to.
TEST_F(EndpointSoak, IdleAndHalfSentConnectionsAreHeldWhileOthersAreServed) {
    const int idleCount = 1000 * testing::soakScale();
    const int halfCount = 100 * testing::soakScale();
    const int heldCount = idleCount + halfCount;
    const std::string head = post(requestBody(3, "tools/list", {}));
    const auto headEnd = head.find("\r\n\r\n") + 4;
    std::vector<ProcessFigures> afterWave;
    for (int wave = 0; wave < 2; ++wave) {
        std::vector<std::unique_ptr<RawHTTPClient>> held;
        for (int index = 0; index < idleCount; ++index) {
            held.push_back(std::make_unique<RawHTTPClient>(port_));
        }
        for (int index = 0; index < halfCount; ++index) {
            held.push_back(std::make_unique<RawHTTPClient>(port_));
            // Half a head, or a whole head with one byte of its body.
            held.back()->send(std::string_view(head).substr(0, index % 2 == 0 ? headEnd / 2 : headEnd + 1));
        }
        // (less the slack: a lingering close of the warm-up may have ended since)
        ASSERT_TRUE(testing::pollUntil(
            [&] { return figures().descriptors >= baseline_.descriptors + heldCount - descriptorSlack; }, 30s))
            << "the server accepted only " << figures().descriptors - baseline_.descriptors << " of " << heldCount;
        const auto during = figures();
        const auto took = serveNewClient();

        held.clear();
        EXPECT_TRUE(descriptorsSettle()) << figures().text();
        std::this_thread::sleep_for(trimDelay);
        afterWave.push_back(figures());
        EXPECT_LT(afterWave.back().residentMiB, baseline_.residentMiB + memorySlackMiB);
        report(std::to_string(idleCount) + " idle + " + std::to_string(halfCount) +
               " half-sent connections: before " + baseline_.text() + ", held " + during.text() + ", after " +
               afterWave.back().text() + "; a new client served in " + std::to_string(took.count()) +
               " ms while held");
    }
    EXPECT_LT(afterWave[1].residentMiB, afterWave[0].residentMiB + memorySlackMiB / 8);
}

TEST_F(EndpointSoak, DroppedStreamsAndHalfRequestsLeaveNoDescriptorsAndNoGrowth) {
    const int rounds = 5 * testing::soakScale();
    constexpr int perKind = 20;
    std::vector<double> residentAfterRound;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::string> sessions;
        for (int index = 0; index < perKind; ++index) {
            {  // a standalone event stream dropped while open
                RawHTTPClient client(port_);
                sessions.push_back(openSession(client));
                client.send(requestText("GET", "/mcp", headers(sessions.back())));
                EXPECT_EQ(client.readHead().status, 200);
                client.reset();
            }
            {  // a tool call whose answer nobody reads
                RawHTTPClient client(port_);
                sessions.push_back(openSession(client));
                client.send(toolCall(sessions.back()));
                client.reset();
            }
            {  // an initialize dropped before its answer
                RawHTTPClient client(port_);
                client.send(initialize());
                client.reset();
            }
            {  // half a request, then gone
                RawHTTPClient client(port_);
                client.send(initialize().substr(0, 40));
            }
        }
        // Their sessions end as a client would end them later.
        RawHTTPClient closer(port_);
        for (const auto& session : sessions) {
            EXPECT_EQ(closer.exchange(requestText("DELETE", "/mcp", headers(session))).head.status, 200);
        }
        closer.close();
        (void)serveNewClient();
        EXPECT_TRUE(descriptorsSettle()) << "round " << round << ": " << figures().text();
        residentAfterRound.push_back(figures().residentMiB);
    }
    // The first round grows the pools; a leak would keep climbing after it.
    EXPECT_LT(residentAfterRound.back() - residentAfterRound.front(), memorySlackMiB / 2);
    std::string perRound;
    for (double value : residentAfterRound) {
        perRound += " " + std::to_string(static_cast<int>(value));
    }
    report(std::to_string(rounds * perKind * 4) + " clients gone mid-stream or mid-request: before " +
           baseline_.text() + ", after " + figures().text() + "; resident MiB after each round:" + perRound);
}

// Sessions never ended live until they expire (an hour): meanwhile each
// costs a bounded amount and holds no descriptor once its client is gone.
TEST_F(EndpointSoak, AbandonedSessionsHoldNoDescriptorsAndCostLittle) {
    const int count = 500 * testing::soakScale();
    for (int index = 0; index < count; ++index) {
        RawHTTPClient client(port_);
        const auto session = openSession(client);
        EXPECT_EQ(client.exchange(toolCall(session)).head.status, 200);
    }
    const auto took = serveNewClient();
    EXPECT_TRUE(descriptorsSettle()) << figures().text();
    std::this_thread::sleep_for(trimDelay);
    const auto after = figures();
    const double perSessionKiB = (after.residentMiB - baseline_.residentMiB) * 1024 / count;
    EXPECT_LT(perSessionKiB, 256);
    report(std::to_string(count) + " sessions opened, used and never ended: before " + baseline_.text() +
           ", after " + after.text() + " (" + std::to_string(static_cast<int>(perSessionKiB)) +
           " KiB each); a new client served in " + std::to_string(took.count()) + " ms");
}

// A burst of clients that fall silent: to the server that is what a client
// looks like whose close never arrived (a connection the kernel completed
// after its client had gone, say). The deadlines close them all, while the
// clients still hold their ends, and the descriptors come back.
TEST_F(EndpointSoakWithDeadlines, ABurstOfSilentClientsIsClosedByTheDeadlines) {
    const int count = 5000 * testing::soakScale();
    if (platform::raiseOpenFileLimit() < static_cast<std::uint64_t>(count) + 1024) {
        GTEST_SKIP() << "needs an open-file limit above " << count + 1024;
    }
    const std::string head = post(requestBody(3, "tools/list", {}));
    const auto headEnd = head.find("\r\n\r\n") + 4;
    std::vector<std::unique_ptr<RawHTTPClient>> silent;
    for (int index = 0; index < count; ++index) {
        silent.push_back(std::make_unique<RawHTTPClient>(port_));
        // Every other one idle; the rest with half a head, or a head and one body byte.
        if (index % 2 == 1) {
            silent.back()->send(std::string_view(head).substr(0, index % 4 == 1 ? headEnd / 2 : headEnd + 1));
        }
    }
    const auto lastClient = std::chrono::steady_clock::now();
    const bool settled = testing::pollUntil(
        [&] { return figures().descriptors <= baseline_.descriptors + descriptorSlack; }, *deadline_ + 20s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastClient);
    EXPECT_TRUE(settled) << figures().text();
    const auto served = serveNewClient();
    report(std::to_string(count) + " silent clients, deadlines " + std::to_string(deadline_->count()) +
           " s: before " + baseline_.text() + ", after " + figures().text() + " " + std::to_string(took.count()) +
           " ms after the last client; a new client served in " + std::to_string(served.count()) + " ms");
}

}  // namespace
}  // namespace orvanta
