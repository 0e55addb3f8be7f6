/*
 * Tests how FixtureAppProvider turns fixture rules into provider replies. A reply of the asked
 * case is unwrapped. A "failure" reply becomes a service error. A reply of another case becomes a
 * service message error. A reply the decoding refuses becomes a transport error, and a request no
 * rule matches fails with a sentence naming it. Other tests drive coroutines on one io_context to
 * show that delayed replies don't block immediate ones, that cancelling a wait ends it as
 * cancelled, and how hang and disconnect rules behave. The last group serves every tool from the
 * sample rules.
 */
#include <gtest/gtest.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include "OrvantaMCPHost/Fixture/FixtureAppProvider.h"
#include "OrvantaMCPHost/Tools/MCPToolRegistry.h"
#include "tests/OrvantaMCPHost/Tools/ToolTestSupport.h"

namespace orvanta {
namespace {

using nlohmann::json;
using testing::runToCompletion;

// Parses the rules and reports the parse error through the expectation. It falls back to an empty
// rule set so the test still runs and fails at its own checks instead of dereferencing an empty
// result.
FixtureAppProvider providerFor(std::string_view rules) {
    auto parsed = FixtureRules::parse(rules);
    EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error());
    return FixtureAppProvider(parsed ? *parsed : FixtureRules({}));
}

TEST(FixtureAppProvider, UnwrapsRepliesLikeTheLiveLink) {
    FixtureAppProvider provider = providerFor(R"({"rules":[
        {"request":{"apps":{}},"response":{"ok":{}}},
        {"request":{"workflows":{}},"response":{"failure":{"_0":{"signedOut":{}}}}},
        {"request":{"connectionStatus":{"verify":false}},"response":{"connectionStatus":{"_0":{"session":"locked","verification":"notRequested"}}}},
        {"request":{"runs":{"dateRange":"today"}},"response":{"runs":{}}}
    ]})");
    // The apps rule answers the "ok" case rather than "apps", so the provider reports a service
    // message that names both cases.
    EXPECT_EQ(runToCompletion(provider.apps()).error(),
              ServiceClientError::service(ServiceError::message("Expected a apps response but received ok")));
    // A "failure" reply is not passed on as a value: its payload comes back as the matching
    // service error.
    EXPECT_EQ(runToCompletion(provider.workflows(std::nullopt)).error(),
              ServiceClientError::service(ServiceError::signedOut()));
    EXPECT_EQ(runToCompletion(provider.connectionStatus(false))->session, ServiceConnectionStatus::Session::locked);
    // {"runs":{}} has no "_0" payload, so decoding refuses it and the provider reports a transport
    // error, not a service one.
    auto runs = runToCompletion(provider.runs(std::nullopt, std::nullopt, ServiceBuildRunDateRange::today));
    ASSERT_FALSE(runs.has_value());
    EXPECT_TRUE(runs.error().is<ServiceClientError::Transport>());
    // No rule mentions runDetails, and the failure text repeats the request as it encodes, in key
    // order appID, workflowID, runID.
    EXPECT_EQ(runToCompletion(provider.runDetails("A1", "W1", "R1")).error().errorDescription(),
              R"(No fixture answers the request {"runDetails":{"appID":"A1","workflowID":"W1","runID":"R1"}})");
}

TEST(FixtureAppProvider, ADelayedReplyLetsAnImmediateOneFinishFirst) {
    FixtureAppProvider provider = providerFor(R"({"rules":[
        {"request":{"apps":{}},"response":{"apps":{"_0":[]}},"delayMs":30},
        {"request":{"workflows":{}},"response":{"workflows":{"_0":{"workflows":[],"failures":[]}}}}
    ]})");
    // Both coroutines share one io_context. The apps rule waits on a 30 ms timer, while the
    // workflows rule answers at once, so workflows is pushed first.
    asio::io_context context;
    std::vector<std::string> finished;
    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> {
            auto apps = co_await provider.apps();
            EXPECT_TRUE(apps.has_value());
            finished.push_back("apps");
        },
        asio::detached);
    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> {
            auto workflows = co_await provider.workflows(std::nullopt);
            EXPECT_TRUE(workflows.has_value());
            finished.push_back("workflows");
        },
        asio::detached);
    context.run();
    EXPECT_EQ(finished, (std::vector<std::string>{"workflows", "apps"}));
}

// The delay of 86400000 ms is 24 hours, so within the test the request can end only through
// cancellation.
TEST(FixtureAppProvider, CancellingTheWaitEndsTheRequestAsCancelled) {
    FixtureAppProvider provider =
        providerFor(R"({"rules":[{"request":{"apps":{}},"response":{"apps":{"_0":[]}},"delayMs":86400000}]})");
    asio::io_context context;
    asio::cancellation_signal cancel;
    std::optional<Expected<std::vector<ServiceApp>, ServiceClientError>> reply;
    asio::co_spawn(
        context, [&]() -> asio::awaitable<void> { reply.emplace(co_await provider.apps()); },
        asio::bind_cancellation_slot(cancel.slot(), asio::detached));
    // poll() runs only ready handlers and returns without blocking, so the coroutine is left
    // suspended in the fixture's delay.
    context.poll();  // runs up to the timer wait
    ASSERT_FALSE(reply.has_value());
    // The cancellation slot was bound to the co_spawn completion, so a terminal signal reaches the
    // awaited timer; run() then lets the coroutine resume with the result.
    cancel.emit(asio::cancellation_type::terminal);
    context.run();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, (Expected<std::vector<ServiceApp>, ServiceClientError>(unexpected(ServiceClientError::cancelled()))));
}

// A hang rule never answers on its own, while a disconnect rule fails at once with the link's
// connection error instead of its written response.
TEST(FixtureAppProvider, AHangingRuleWaitsForTheCallerAndADisconnectRuleFailsLikeTheLink) {
    FixtureAppProvider provider = providerFor(R"({"rules":[
        {"request":{"apps":{}},"response":{"apps":{"_0":[]}},"hang":true},
        {"request":{"workflows":{}},"response":{"ok":{}},"disconnect":true}]})");
    asio::io_context context;
    asio::cancellation_signal cancel;
    std::optional<Expected<std::vector<ServiceApp>, ServiceClientError>> apps;
    std::optional<Expected<ServiceWorkflowList, ServiceClientError>> workflows;
    asio::co_spawn(
        context, [&]() -> asio::awaitable<void> { apps.emplace(co_await provider.apps()); },
        asio::bind_cancellation_slot(cancel.slot(), asio::detached));
    asio::co_spawn(
        context, [&]() -> asio::awaitable<void> { workflows.emplace(co_await provider.workflows(std::nullopt)); },
        asio::detached);
    // A single poll is enough for the disconnect failure to arrive. The hanging apps request stays
    // pending until cancelled.
    context.poll();
    ASSERT_TRUE(workflows.has_value());
    EXPECT_EQ(workflows->error().errorDescription(), "XPC Mach connection error: Connection invalid");
    ASSERT_FALSE(apps.has_value());
    cancel.emit(asio::cancellation_type::terminal);
    context.run();
    ASSERT_TRUE(apps.has_value());
    EXPECT_EQ(apps->error(), ServiceClientError::cancelled());
}

// The sample rules serve the whole tool set, as the test server uses them.
class SampleFixtureTest : public ::testing::Test {
protected:
    // ASSERT inside SetUp ends this test before the registry is used. The registry is built from
    // the loaded sample rules, so it is emplaced here rather than at construction.
    void SetUp() override {
        auto rules = FixtureRules::load(ORVANTA_FIXTURES_DIR "/sample.json");
        ASSERT_TRUE(rules.has_value()) << rules.error();
        registry.emplace(MCPToolRegistry::make(std::make_shared<FixtureAppProvider>(std::move(*rules))));
    }

    // Runs the tool's coroutine to completion on the caller's thread and returns its result.
    ToolResult call(const std::string& name, json arguments) {
        return runToCompletion(registry->call(name, std::move(arguments)));
    }

    std::optional<MCPToolRegistry> registry;
};

TEST_F(SampleFixtureTest, AnswersEveryToolFromTheSample) {
    struct Case {
        const char* tool;
        json arguments;
        const char* contains;
    };
    const Case cases[] = {
        {"connection_status", json::object(), R"("verification":"notRequested")"},
        {"connection_status", {{"verify", true}}, R"("verification":"accepted")"},
        {"list_apps", {{"nameContains", "CAFE\u0301"}}, R"({"apps":[{"bundleID":"ch.example.cafe-zurich","id":"A2",)"},
        {"list_apps", {{"nameContains", "sample"}}, R"("totalCount":2)"},
        {"list_workflows", json::object(), R"("failures":[{"appID":"A3")"},
        {"list_workflows", {{"appID", "A2"}}, R"("name":"Nächtlicher Build")"},
        {"list_runs", json::object(), R"("totalCount":3)"},
        {"list_runs", {{"dateRange", "lastWeek"}, {"limit", 1}}, R"("failures":[{"appID":"A2")"},
        {"list_runs", {{"appID", "A1"}, {"workflowID", "W1"}, {"dateRange", "lastWeek"}}, R"("id":"A1/W1/R100")"},
        {"run_details", {{"appID", "A1"}, {"workflowID", "W1"}, {"runID", "R100"}},
         R"("downloadURL":"https://download.example.com/artifacts/S1/build-logs.zip?expires=1748856000&signature=abc%2Fdef")"},
    };
    // Each case checks only that the tool text contains a fragment, so other fields of the answer
    // can change without failing here. ASSERT stops at the first failing case.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.dump());
        ToolResult result = call(c.tool, c.arguments);
        ASSERT_FALSE(result.isError) << result.text;
        EXPECT_NE(result.text.find(c.contains), std::string::npos) << result.text;
    }
}

// A run absent from the workflow's recent runs is a tool failure with its own sentence. A date
// range no sample rule covers falls through to the fixture's unmatched-request sentence.
TEST_F(SampleFixtureTest, UnknownRunsAndUnlistedRequestsAreFailureResults) {
    EXPECT_EQ(call("run_details", {{"appID", "A1"}, {"workflowID", "W1"}, {"runID", "R999"}}),
              ToolResult::failure("The build run R999 is not among the recent runs of workflow W1."));
    EXPECT_EQ(call("list_runs", {{"dateRange", "lastYear"}}),
              ToolResult::failure(R"(No fixture answers the request {"runs":{"dateRange":"lastYear"}})"));
}

}  // namespace
}  // namespace orvanta
