/*
 * Runs the companion fixture program as a child process against the harness's service and checks,
 * line by line, what it prints on its standard output: that it registers with answers taken from a
 * JSON rules file, that it answers commands typed on its standard input, and how it reconnects
 * after disconnects, kills and a missing or refusing socket. SetUp writes the rules file into the
 * harness's runtime folder and installs the service's answer to port requests, so it must run
 * before start. Each test reads output lines strictly in order, so an expectation fails if the
 * program prints lines in another order. Tests that reset handle_ start the fixture before the
 * service exists and then call SetUp again to bring the service up.
 */
#include <fstream>

#include "OrvantaMCPService/Records/ServiceConstants.h"
#include "platform/InfoDictionary.h"
#include "platform/service/ServiceSocketPath.h"
#include "tests/OrvantaMCPHost/CompanionFixture/FixtureProcess.h"
#include "tests/OrvantaMCPService/MachServiceListener/LinkHarness.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using testing::FixtureProcess;
using testing::runUntil;

// Three rules: apps answers with one app whose name has non-ASCII letters, workflows answers and
// then drops the connection, and runDetails for A1/W1/R1 is never answered.
constexpr const char* rulesText = R"({"rules":[
    {"request":{"apps":{}},"response":{"apps":{"_0":[{"id":"A1","name":"Café Zürich","bundleID":"ch.example.cafe"}]}}},
    {"request":{"workflows":{}},"response":{"ok":{}},"disconnect":true},
    {"request":{"runDetails":{"appID":"A1","workflowID":"W1","runID":"R1"}},"response":{"ok":{}},"hang":true}
]})";

class CompanionFixtureTests : public testing::LinkHarness {
protected:
    void SetUp() override {
        LinkHarness::SetUp();
        // Written before any fixture starts, because start hands rulesPath_ to the child as its
        // --data file.
        std::ofstream(rulesPath_) << rulesText;
        // A SetHTTPPort request gets its own port back with didFallBack false, and any other
        // request gets 8723 with didFallBack true; the "endpoint" and "port 9000" commands below
        // print these values.
        handler_->answer = [](const ServiceRequest& request) -> Expected<ServiceResponse, ServiceError> {
            if (const auto* move = std::get_if<ServiceRequest::SetHTTPPort>(&request.value)) {
                return ServiceResponse::httpEndpoint(move->port, false);
            }
            return ServiceResponse::httpEndpoint(8723, true);
        };
    }

    // exitOnEOF adds --exit-on-eof; withStandardError routes the child's log lines into the same
    // pipe that nextLine reads.
    std::unique_ptr<FixtureProcess> start(bool exitOnEOF = false, bool withStandardError = false) {
        return std::make_unique<FixtureProcess>(rulesPath_.string(), exitOnEOF, withStandardError);
    }

    std::string rulesFileName_ = "rules.json";
    // Members are initialised in declaration order, so rulesFileName_ already holds its value when
    // this path is built from it.
    std::filesystem::path rulesPath_ = runtime_.path() / rulesFileName_;
};

TEST_F(CompanionFixtureTests, RegistersAnswersFromItsRulesAndRunsCommands) {
    // Sets the short version string in the main bundle info, which the "info" command prints back
    // as "info 3.1.4".
    platform::ScopedMainBundleInfo version(nlohmann::json{{"CFBundleShortVersionString", "3.1.4"}});
    auto fixture = start();
    ASSERT_EQ(fixture->nextLine(io_), "registered");
    ASSERT_TRUE(handle_->appClient()->isConnected());

    auto apps = await(handle_->appClient()->apps());
    ASSERT_TRUE(apps.has_value()) << apps.error().errorDescription();
    EXPECT_EQ(apps->at(0).name, "Café Zürich");
    // The fixture prints every request it receives as "request " followed by that request's
    // compact JSON.
    EXPECT_EQ(fixture->nextLine(io_), R"(request {"apps":{}})");

    const std::vector<std::pair<std::string, std::string>> commands = {
        {"ping", "ping ok"},
        {"info", "info 3.1.4"},
        {"endpoint", "endpoint 8723 didFallBack true"},
        {"port 9000", "port 9000 didFallBack false"},
        {"port nine", "port failed: \"nine\" is not a whole number"},
        {"dance", "unknown command: dance"},
    };
    // Each command produces exactly one answer line; streaming the command into the assertion
    // names the command that failed.
    for (const auto& [command, answer] : commands) {
        fixture->send(command);
        EXPECT_EQ(fixture->nextLine(io_), answer) << command;
    }
    fixture->signal(SIGTERM);
    EXPECT_EQ(fixture->wait(io_), 0);
}

TEST_F(CompanionFixtureTests, ADisconnectRuleFailsTheWaitingCallAtOnceAndTheCompanionComesBack) {
    auto fixture = start();
    ASSERT_EQ(fixture->nextLine(io_), "registered");

    // spawn starts the call without waiting for it; the request line that follows shows the
    // fixture holds it before the workflows call is sent.
    auto hanging = testing::spawn(io_, handle_->appClient()->runDetails("A1", "W1", "R1"));
    EXPECT_EQ(fixture->nextLine(io_), R"(request {"runDetails":{"appID":"A1","workflowID":"W1","runID":"R1"}})");

    // Nothing advances the clock here, so the error can only come from the disconnect rule and not
    // from a timeout.
    auto workflows = await(handle_->appClient()->workflows(std::nullopt));  // the clock never moves
    ASSERT_FALSE(workflows.has_value());
    EXPECT_EQ(workflows.error().errorDescription(), "XPC Mach connection error: Connection invalid");
    ASSERT_TRUE(runUntil(io_, [&] { return hanging->done(); }));  // the hanging call went down with it
    EXPECT_EQ(hanging->value->error().errorDescription(), "XPC Mach connection error: Connection invalid");

    EXPECT_EQ(fixture->nextLine(io_), R"(request {"workflows":{}})");
    EXPECT_EQ(fixture->nextLine(io_), "disconnected");
    EXPECT_EQ(fixture->nextLine(io_), "registered");  // half a second later
    EXPECT_TRUE(await(handle_->appClient()->apps()).has_value());
}

TEST_F(CompanionFixtureTests, AHangingRuleLeavesTheServerToItsTimeOutWhileOtherCallsGoOn) {
    auto fixture = start();
    ASSERT_EQ(fixture->nextLine(io_), "registered");
    auto hanging = testing::spawn(io_, handle_->appClient()->runDetails("A1", "W1", "R1"));
    EXPECT_EQ(fixture->nextLine(io_), R"(request {"runDetails":{"appID":"A1","workflowID":"W1","runID":"R1"}})");
    // 59s is one second short of the 60s request timeout, so the hanging call must still be
    // pending when apps is answered; the next 1s reaches the limit.
    advance(59s);
    auto apps = await(handle_->appClient()->apps());  // answered while the other call hangs
    ASSERT_TRUE(apps.has_value()) << apps.error().errorDescription();
    EXPECT_FALSE(hanging->done());
    advance(1s);
    ASSERT_TRUE(runUntil(io_, [&] { return hanging->done(); }));
    EXPECT_EQ(hanging->value->error().errorDescription(), "The app request timed out after 60s");
    // The timed-out call no longer counts as pending, so a later answer has no call left to reach.
    EXPECT_EQ(handle_->appClient()->pendingCount(), 0u);
    EXPECT_TRUE(await(handle_->appClient()->apps()).has_value());
    fixture->signal(SIGINT);  // with the hanging answer still pending
    EXPECT_EQ(fixture->wait(io_), 0);
}

TEST_F(CompanionFixtureTests, ACompanionKilledMidRequestFailsTheCallAtOnceAndTheNextOneIsUsed) {
    auto killed = start();
    ASSERT_EQ(killed->nextLine(io_), "registered");
    auto waiting = testing::spawn(io_, handle_->appClient()->runDetails("A1", "W1", "R1"));
    EXPECT_EQ(killed->nextLine(io_), R"(request {"runDetails":{"appID":"A1","workflowID":"W1","runID":"R1"}})");
    killed->signal(SIGKILL);
    ASSERT_TRUE(runUntil(io_, [&] { return waiting->done(); }));  // the clock never moves
    EXPECT_EQ(waiting->value->error().errorDescription(), "XPC Mach connection error: Connection invalid");
    EXPECT_EQ(handle_->appClient()->pendingCount(), 0u);
    // SIGKILL is not a normal exit, so WIFEXITED is false and wait returns -1.
    EXPECT_EQ(killed->wait(io_), -1);
    // Waits until the client sees the companion gone; otherwise apps could still be sent to the
    // killed one instead of the next.
    ASSERT_TRUE(runUntil(io_, [&] { return !handle_->appClient()->isConnected(); }));

    auto next = start();
    ASSERT_EQ(next->nextLine(io_), "registered");
    auto apps = await(handle_->appClient()->apps());
    ASSERT_TRUE(apps.has_value()) << apps.error().errorDescription();
    EXPECT_EQ(next->nextLine(io_), R"(request {"apps":{}})");
}

// Started before the application, it says once that it waits, and not a
// word more on either stream until the application is there.
TEST_F(CompanionFixtureTests, WaitsForTheFirstSocketWithoutAWordOnEitherStream) {
    // Without the service there is no socket, so the fixture starts in its waiting state.
    handle_.reset();
    auto fixture = start(true, true);
    EXPECT_EQ(fixture->nextLine(io_), "waiting for the application's socket");
    // With standard error merged into the pipe, any log line would arrive here as well; 1200ms of
    // silence is the check.
    EXPECT_EQ(fixture->nextLine(io_, 1200ms), std::nullopt);  // two more looks meanwhile

    SetUp();  // the service starts
    // readUntil accepts any lines before "registered"; the silence itself is checked above.
    EXPECT_TRUE(fixture->readUntil(io_, "registered").has_value());
    // Closing its input ends the program because it was started with --exit-on-eof, and it exits
    // with status 0.
    fixture->closeInput();  // --exit-on-eof
    EXPECT_EQ(fixture->wait(io_), 0);
}

// Once it has registered, every failed attempt is a line again.
TEST_F(CompanionFixtureTests, AfterItsFirstRegistrationEveryFailedAttemptIsALine) {
    handle_.reset();
    auto fixture = start(true);
    EXPECT_EQ(fixture->nextLine(io_), "waiting for the application's socket");
    EXPECT_EQ(fixture->nextLine(io_, 1200ms), std::nullopt);  // two more attempts meanwhile

    SetUp();  // the service starts
    EXPECT_EQ(fixture->nextLine(io_), "registered");

    handle_->peers()->latestConnection()->cancel();  // the server drops the companion
    EXPECT_EQ(fixture->nextLine(io_), "connection lost");
    EXPECT_EQ(fixture->nextLine(io_), "registered");

    auto connection = handle_->peers()->latestConnection();
    // The service goes before the connection is cancelled, so the reconnection attempts that
    // follow find no socket.
    handle_.reset();  // the application goes, its socket with it
    connection->cancel();
    EXPECT_EQ(fixture->nextLine(io_), "connection lost");
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(fixture->nextLine(io_), "register failed: XPC Mach connection error: Connection invalid");
    }
    SetUp();
    auto waited = fixture->readUntil(io_, "registered");
    ASSERT_TRUE(waited.has_value());
    // rfind with position 0 only matches at the start, so this requires every line before
    // "registered" to begin with "register failed: ".
    for (const auto& line : *waited) {
        EXPECT_EQ(line.rfind("register failed: ", 0), 0u) << line;
    }

    fixture->closeInput();  // --exit-on-eof
    EXPECT_EQ(fixture->wait(io_), 0);
}

// Something at the socket's place that refuses is a failure, not a wait.
TEST_F(CompanionFixtureTests, ASocketPlaceThatRefusesIsReportedFromTheFirstAttempt) {
    handle_.reset();
    auto place = platform::serviceSocketPath(ServiceConstants::machServiceName);
    ASSERT_TRUE(place.has_value()) << place.error();
    // A regular file at the socket path makes connecting fail at once, so from the first attempt
    // it prints failures instead of the waiting line.
    std::ofstream(*place) << "not a socket";
    auto fixture = start(true);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(fixture->nextLine(io_), "register failed: XPC Mach connection error: Connection invalid");
    }
    fixture->closeInput();
    EXPECT_EQ(fixture->wait(io_), 0);
}

}  // namespace
}  // namespace orvanta
