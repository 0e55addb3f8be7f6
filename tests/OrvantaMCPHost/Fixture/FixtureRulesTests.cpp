/*
 * Tests FixtureRules: parsing rule text into request, response, delay, hang and disconnect, and
 * answering a request with the first rule whose request JSON equals the request's encoding. Each
 * answer carries the decoded reply, the payload the companion would send, and a behaviour.
 * Unmatched requests and undecodable responses become failures with explanatory sentences.
 * Malformed rule text is refused with a sentence naming the rule. The last tests check that the
 * sample file's rules all match their own encodings and decode.
 */
#include <gtest/gtest.h>

#include <string>

#include "OrvantaMCPHost/Fixture/FixtureRules.h"
#include "OrvantaMCPService/JSON/CompanionJSON.h"

namespace orvanta {
namespace {

using nlohmann::json;

// Serialises the JSON and goes through parse, so these tests exercise the same text path as
// loading a file. An empty rule set is the fallback after a failed expectation.
FixtureRules rulesFrom(const json& document) {
    auto rules = FixtureRules::parse(document.dump());
    EXPECT_TRUE(rules.has_value()) << (rules ? "" : rules.error());
    return rules ? *rules : FixtureRules({});
}

TEST(FixtureRules, AnswersWithTheFirstRuleWhoseRequestIsEqualIgnoringKeyOrder) {
    // Rules 3 to 7 read back as an asked request only when read leniently;
    // as written, no request equals them, and they spoil nothing else.
    const json written = json::parse(R"({"rules":[
        {"request":{"runs":{"dateRange":"lastWeek","appID":"A1"}},"response":{"runs":{"_0":{"runs":[],"failures":[]}}}},
        {"request":{"runs":{"appID":"A1","dateRange":"lastWeek"}},"response":{"ok":{}}},
        {"request":{"workflows":{"appID":null}},"response":{"failure":{"_0":{"signedOut":{}}}}},
        {"request":{"apps":{"junk":1},"note":"x"},"response":{"ok":{}}},
        {"request":{"apps":{},"note":"x"},"response":{"ok":{}}},
        {"request":{"runs":{"appID":"A1"}},"response":{"ok":{}}},
        {"request":{"app":{}},"response":{"ok":{}}},
        {"request":{"workflows":{}},"response":{"ok":{}}},
        {"request":{"apps":{}},"response":{"apps":{"_0":[]}},"delayMs":25}
    ]})");
    FixtureRules rules = rulesFrom(written);
    // All nine rules are kept, including ones no request can match. Rule 3 keeps its extra "note"
    // key exactly as written.
    ASSERT_EQ(rules.rules().size(), 9u);
    EXPECT_EQ(rules.rules()[3].request, written["rules"][3]["request"]);
    struct Case {
        const char* label;
        AppRequest request;
        AppResponse reply;
        long long delayMs;
    };
    // Case one matches rules 0 and 1, which differ only in key order, and rule 0 wins. Case two
    // skips rule 2, whose appID is null, and lands on rule 7. Case three skips rules 3 and 4
    // because of their extra keys, and lands on rule 8 with its 25 ms delay.
    const Case cases[] = {
        {"first of two equal rules, key order ignored",
         AppRequest::runs("A1", std::nullopt, ServiceBuildRunDateRange::lastWeek), AppResponse::runs({}), 0},
        {"a null key is not an absent one", AppRequest::workflows(std::nullopt), AppResponse::ok(), 0},
        {"extra keys make another request", AppRequest::apps(), AppResponse::apps({}), 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FixtureAnswer answer = rules.answer(c.request);
        // The answer's reply is an Expected of AppResponse: a fixture "failure" stays a successful
        // AppResponse here, holding the failure case.
        EXPECT_EQ(*answer.reply, (Expected<AppResponse, ServiceClientError>(c.reply)));
        EXPECT_EQ(answer.delay.count(), c.delayMs);
    }
    // A rule whose runs request lacks only dateRange does not match: equality is whole-object, not
    // a subset test.
    EXPECT_EQ(*rules.answer(AppRequest::runs("A1", std::nullopt, ServiceBuildRunDateRange::today)).reply,
              (Expected<AppResponse, ServiceClientError>(AppResponse::failure(ServiceError::message(
                  R"(No fixture answers the request {"runs":{"appID":"A1","dateRange":"today"}})")))));
}

TEST(FixtureRules, AnUnansweredRequestIsAFailureNamingTheRequest) {
    FixtureRules rules = rulesFrom({{"rules", {{{"request", {{"apps", json::object()}}}, {"response", {{"ok", json::object()}}}}}}});
    struct Case {
        AppRequest request;
        const char* sentence;
    };
    const Case cases[] = {
        {AppRequest::runs("A1", std::nullopt, ServiceBuildRunDateRange::today),
         R"(No fixture answers the request {"runs":{"appID":"A1","dateRange":"today"}})"},
        {AppRequest::runDetails("A1", "W1", "R1"),
         R"(No fixture answers the request {"runDetails":{"appID":"A1","workflowID":"W1","runID":"R1"}})"},
        {AppRequest::connectionStatus(true), R"(No fixture answers the request {"connectionStatus":{"verify":true}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        const FixtureAnswer answer = rules.answer(c.request);
        const AppResponse failure = AppResponse::failure(ServiceError::message(c.sentence));
        EXPECT_EQ(*answer.reply, (Expected<AppResponse, ServiceClientError>(failure)));
        // Besides the reply, the answer carries the encoded message the companion program would
        // send, and for an unmatched request that is the encoded failure.
        EXPECT_EQ(*answer.payload, *encodeMessage(failure));
    }
}

// Parsing accepts any response JSON, so these undecodable responses only show up when a request is
// answered.
TEST(FixtureRules, AReplyTheCompanionDecodingRefusesIsATransportFailure) {
    const json undecodable[] = {
        {{"apps", json::object()}},                                     // "_0" missing
        {{"apps", {{"_0", json::array({{{"id", "A1"}}})}}}},           // an app without name
        {{"runs", {{"_0", {{"runs", json::array()}}}}}},                 // failures missing
        json::object(),                                                 // no case at all
        {{"connectionStatus", {{"_0", {{"session", "Ready"}, {"verification", "skipped"}}}}}},
    };
    for (const json& response : undecodable) {
        SCOPED_TRACE(response.dump());
        FixtureRules rules = rulesFrom({{"rules", {{{"request", {{"apps", json::object()}}}, {"response", response}}}}});
        // Confirms each response really is refused by decoding, and takes the decoder's own
        // description for the expected error.
        auto expected = decodeJSON<AppResponse>(response);
        ASSERT_FALSE(expected.has_value());
        const FixtureAnswer answer = rules.answer(AppRequest::apps());
        // The reply is an unexpected transport error wrapping that description, unlike the
        // service-level failure of an unmatched request.
        const auto failure = ServiceClientError::transport(ServiceRemoteError{expected.error().descriptionText()});
        EXPECT_EQ(*answer.reply, (Expected<AppResponse, ServiceClientError>(unexpected(failure))));
        // The companion program sends it as a failure carrying the same sentence.
        EXPECT_EQ(*answer.payload,
                  *encodeMessage(AppResponse::failure(ServiceError::message(failure.errorDescription()))));
    }
}

TEST(FixtureRules, RefusesMalformedRulesWithAClearSentence) {
    // Rules are copied and compared, and both recurse: deep nesting is refused
    // before. A number beyond double range escaped as an exception.
    const std::string deep = R"({"rules":[{"request":{"apps":{}},"response":)" + std::string(100000, '[') +
                             std::string(100000, ']') + "}]}";
    struct Case {
        std::string text;
        const char* startOfError;
    };
    const Case cases[] = {
        {deep, "The fixture rules nest deeper than 512 levels."},
        {R"({"rules":[{"request":{"apps":{}},"response":1e400}]})", "The fixture rules are not JSON: "},
        {R"({"rules":[)", "The fixture rules are not JSON: "},
        {"", "The fixture rules are not JSON: "},
        {R"([])", R"(The fixture rules must be an object with a "rules" array.)"},
        {R"({"rule":[]})", R"(The fixture rules must be an object with a "rules" array.)"},
        {R"({"rules":{}})", R"(The fixture rules must be an object with a "rules" array.)"},
        {R"({"rules":[{"request":{"apps":{}},"response":{"ok":{}}},5]})", "rule 2: is not a JSON object."},
        {R"({"rules":[{"response":{"ok":{}}}]})", R"(rule 1: has no "request".)"},
        {R"({"rules":[{"request":null,"response":{"ok":{}}}]})", R"(rule 1: "request" must be a JSON object.)"},
        {R"({"rules":[{"request":{"apps":{}},"response":{}},{"request":[],"response":{}}]})",
         R"(rule 2: "request" must be a JSON object.)"},
        {R"({"rules":[{"request":"apps","response":{"ok":{}}}]})", R"(rule 1: "request" must be a JSON object.)"},
        {R"({"rules":[{"request":{"apps":{}}}]})", R"(rule 1: has no "response".)"},
        {R"({"rules":[{"request":{"apps":{}},"response":{},"delayMs":-1}]})",
         R"(rule 1: "delayMs" must be a whole number of 0 or more.)"},
        {R"({"rules":[{"request":{"apps":{}},"response":{},"delayMs":"5"}]})",
         R"(rule 1: "delayMs" must be a whole number of 0 or more.)"},
        {R"({"rules":[{"request":{"apps":{}},"response":{},"delayMs":1.5}]})",
         R"(rule 1: "delayMs" must be a whole number of 0 or more.)"},
        {R"({"rules":[{"request":{"apps":{}},"response":{},"hang":1}]})", R"(rule 1: "hang" must be true or false.)"},
        {R"({"rules":[{"request":{"apps":{}},"response":{},"disconnect":"yes"}]})",
         R"(rule 1: "disconnect" must be true or false.)"},
        {R"({"rules":[{"request":{"apps":{}},"response":{},"hang":true,"disconnect":true}]})",
         R"(rule 1: cannot both hang and disconnect.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        auto rules = FixtureRules::parse(c.text);
        ASSERT_FALSE(rules.has_value());
        // rfind with position 0 only matches at the start, so this checks that the error begins
        // with the expected sentence; JSON errors add parser detail after it.
        EXPECT_EQ(rules.error().rfind(c.startOfError, 0), 0u) << rules.error();
    }
}

TEST(FixtureRules, AcceptsAnEmptyListAndCapsHugeDelays) {
    EXPECT_TRUE(FixtureRules::parse(R"({"rules":[]})")->rules().empty());
    // The first delay is the largest 64-bit unsigned value, and it is capped to 24 hours rather
    // than refused. A null delayMs reads as no delay. The "ping" request is accepted because
    // parsing does not check what a request asks.
    auto rules = FixtureRules::parse(
        R"({"rules":[{"request":{"apps":{}},"response":{},"delayMs":18446744073709551615},)"
        R"({"request":{"ping":{}},"response":{},"delayMs":null}]})");
    ASSERT_TRUE(rules.has_value()) << rules.error();
    EXPECT_EQ(rules->rules()[0].delay, std::chrono::hours(24));
    EXPECT_EQ(rules->rules()[1].delay.count(), 0);
}

// The error repeats the path exactly as given, ending with a full stop.
TEST(FixtureRules, LoadNamesTheFileItCouldNotUse) {
    auto missing = FixtureRules::load(ORVANTA_FIXTURES_DIR "/no-such-file.json");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "Could not read the fixture rules " ORVANTA_FIXTURES_DIR "/no-such-file.json.");
}

// The sample must have at least ten rules, and each must decode as an AppRequest whose encoding
// equals the rule's request; otherwise no real request could ever reach that rule.
TEST(FixtureRules, EveryReplyOfTheSampleDecodes) {
    auto rules = FixtureRules::load(ORVANTA_FIXTURES_DIR "/sample.json");
    ASSERT_TRUE(rules.has_value()) << rules.error();
    ASSERT_GE(rules->rules().size(), 10u);
    for (const FixtureRule& rule : rules->rules()) {
        SCOPED_TRACE(rule.request.dump());
        auto request = decodeJSON<AppRequest>(rule.request);
        ASSERT_TRUE(request.has_value());
        // Written exactly as the request encodes, or no request would reach it.
        EXPECT_EQ(rule.request, json(*encodeJSON(*request)));
        auto answer = rules->answer(*request);
        ASSERT_TRUE(answer.reply->has_value()) << answer.reply->error().errorDescription();
        EXPECT_EQ(decodeJSON<AppResponse>(rule.response), (Expected<AppResponse, CodingError>(**answer.reply)));
        // The companion sends what the reply's own writing gives, written once.
        ASSERT_NE(answer.payload, nullptr);
        EXPECT_EQ(*answer.payload, *encodeMessage(**answer.reply));
        // A second answer for the same request returns the same payload pointer, so the payload is
        // encoded once and shared between answers.
        EXPECT_EQ(rules->answer(*request).payload, answer.payload);
    }
}

}  // namespace
}  // namespace orvanta

namespace orvanta {
namespace {

// hang true gives Behaviour::hang and disconnect true gives Behaviour::disconnect. hang false
// together with a null disconnect both count as absent and give an ordinary reply.
TEST(FixtureRules, HangAndDisconnectRulesSayWhatTheCompanionDoes) {
    auto rules = FixtureRules::parse(R"({"rules":[
        {"request":{"apps":{}},"response":{"ok":{}},"hang":true},
        {"request":{"workflows":{}},"response":{"ok":{}},"disconnect":true},
        {"request":{"connectionStatus":{"verify":true}},"response":{"ok":{}},"hang":false,"disconnect":null}
    ]})");
    ASSERT_TRUE(rules.has_value()) << rules.error();
    EXPECT_EQ(rules->answer(AppRequest::apps()).behaviour, FixtureAnswer::Behaviour::hang);
    EXPECT_EQ(rules->answer(AppRequest::workflows(std::nullopt)).behaviour, FixtureAnswer::Behaviour::disconnect);
    EXPECT_EQ(rules->answer(AppRequest::connectionStatus(true)).behaviour, FixtureAnswer::Behaviour::reply);
}

}  // namespace
}  // namespace orvanta
