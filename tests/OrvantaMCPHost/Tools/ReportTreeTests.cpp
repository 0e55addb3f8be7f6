/*
 * Tests the tree-based report writer and the tool results built on it. Output must be compact JSON
 * with keys sorted by bytes and whole doubles written as integers, while numbers that are not
 * finite and strings that are not UTF-8 become failures. It also checks how a report or a failure
 * becomes the tool result tree, and which sentence each ToolFailure case shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OrvantaMCPHost/Tools/ListAppsReport.h"
#include "OrvantaMCPHost/Tools/ToolFailure.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "tests/support/ReportTree.h"

namespace orvanta {
namespace {

using nlohmann::json;

// Sentence the writer must return, as a message error, when a string is not UTF-8.
constexpr std::string_view notText = "The test report could not be encoded as text.";

TEST(ReportJSONText, IsCompactSortedByBytesWithRawUTF8AndUnescapedSlashes) {
    // Keys go in out of order; the byte sort puts startReason before startedDate because R sorts
    // below e, and puts nested's a before b.
    json report = {
        {"startedDate", "2025-06-02T08:30:00Z"},
        {"startReason", "MANUAL"},
        {"id", "A1/W1/R1"},
        {"name", "Café Zürich — 🚀"},
        {"nested", {{"b", json::array()}, {"a", json::object()}}},
    };
    auto text = testing::treeReportText(report, notText);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text,
              R"({"id":"A1/W1/R1","name":"Café Zürich — 🚀","nested":{"a":{},"b":[]},)"
              R"("startReason":"MANUAL","startedDate":"2025-06-02T08:30:00Z"})");
}

TEST(ReportJSONText, WritesWholeDoublesAsIntegersAndOthersSoTheyReadBack) {
    struct Case {
        double value;
        const char* expected;
    };
    // 9007199254740991 is 2^53 - 1, the largest value up to which every integer is exact as a
    // double, so it still prints as an integer.
    const Case cases[] = {
        {675.0, "675"},
        {-3.0, "-3"},
        {0.0, "0"},
        {9007199254740991.0, "9007199254740991"},
        {0.5, "0.5"},
        {695.25, "695.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto text = testing::treeReportText({{"durationSeconds", c.value}}, notText);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, std::string(R"({"durationSeconds":)") + c.expected + "}");
    }
    // These only have to read back as the same double, not match a fixed form; 2^53, huge, tiny
    // and repeating values are included.
    for (double value : {9007199254740992.0, 1e300, -1e20, 0.1, 1.0 / 3.0, 5e-324}) {
        SCOPED_TRACE(value);
        auto text = testing::treeReportText({{"durationSeconds", value}}, notText);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(json::parse(*text)["durationSeconds"].get<double>(), value);
    }
}

TEST(ReportJSONText, FailsForNumbersThatAreNotFiniteNamingWhere) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        json report;
        std::string expected;
    };
    // Paths join keys with dots and put array indices in brackets; the -infinity sits in element 1
    // after an empty object, and a bare number has no path, so it reads as the top level.
    const Case cases[] = {
        {{{"run", {{"durationSeconds", std::nan("")}}}},
         R"(Unable to encode the number nan at "run.durationSeconds": JSON has no value for a number that is not finite.)"},
        {{{"actions", json::array({json::object(), {{"durationSeconds", -infinity}}})}},
         R"(Unable to encode the number -infinity at "actions[1].durationSeconds": JSON has no value for a number that is not finite.)"},
        {infinity,
         "Unable to encode the number infinity at the top level: JSON has no value for a number that is not finite."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        auto text = testing::treeReportText(c.report, notText);
        ASSERT_FALSE(text.has_value());
        EXPECT_EQ(text.error(), ServiceError::message(c.expected));
    }
}

TEST(ReportJSONText, FailsWithTheReportsSentenceForTextThatIsNotUTF8) {
    // Unlike a number failure, bad text fails with the caller's sentence rather than a location.
    for (const char* bad : {"\xFF", "Caf\xC3", "\xED\xA0\x80" /* a UTF-16 surrogate */}) {
        auto text = testing::treeReportText({{"apps", json::array({{{"name", bad}}})}}, notText);
        ASSERT_FALSE(text.has_value());
        EXPECT_EQ(text.error(), ServiceError::message(std::string(notText)));
    }
}

TEST(ReportToolResult, CarriesTheTextAndTheSameReportAsStructuredContent) {
    // totalCount is given as 2 with an empty list, so the count is written as given, not taken
    // from the list.
    auto result = ListAppsReport{{}, 2}.toolResult();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, R"({"apps":[],"totalCount":2})");
    EXPECT_EQ(testing::structuredContent(*result), json::parse(result->text));
    EXPECT_FALSE(result->isError);
}

TEST(ReportToolResult, TurnsEncodingFailuresIntoReportFailures) {
    const std::string sentence(ListAppsReport::notTextSentence);
    // The error wraps the sentence as a report failure, and resultOrFailure turns it into a
    // failure result with that same sentence.
    auto result = ListAppsReport{{{"A1", "\xFF", "com.example.A1", {}}}, 1}.toolResult();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), ToolFailure::report(ServiceError::message(sentence)));
    EXPECT_EQ(resultOrFailure(std::move(result)), ToolResult::failure(sentence));
}

TEST(ToolResultJSON, SuccessHasNoErrorFlagAndFailureNoStructuredContent) {
    ReportText report;
    report.appendPlain(R"({"a":1})");
    report.finish();
    // A success tree holds the text in content and the parsed report as structuredContent, with no
    // isError; a failure holds only the sentence, with isError true.
    EXPECT_EQ(testing::toolResultTree(ToolResult::success(std::move(report))),
              json::parse(R"({"content":[{"type":"text","text":"{\"a\":1}"}],"structuredContent":{"a":1}})"));
    EXPECT_EQ(testing::toolResultTree(ToolResult::failure("limit must be a whole number of 1 or more.")),
              json::parse(R"({"content":[{"type":"text","text":"limit must be a whole number of 1 or more."}],)"
                          R"("isError":true})"));
}

TEST(ToolFailure, ShowsTheSentenceOfEachCase) {
    struct Case {
        ToolFailure failure;
        std::string sentence;
    };
    // Service unavailability puts a reachability sentence before its detail; signed-out and
    // cancelled have fixed sentences; argument, transport and report failures show their own text.
    const Case cases[] = {
        {ToolFailure::arguments({"appID is required."}), "appID is required."},
        {ToolFailure::client(ServiceClientError::service(ServiceError::appUnavailable("Orvanta isn't running"))),
         "Orvanta isn't reachable: Orvanta isn't running"},
        {ToolFailure::client(ServiceClientError::service(ServiceError::signedOut())),
         "No App Store Connect credentials are stored in Orvanta."},
        {ToolFailure::client(ServiceClientError::transport({"The app request timed out after 60s"})),
         "The app request timed out after 60s"},
        {ToolFailure::client(ServiceClientError::cancelled()), "The request was cancelled."},
        {ToolFailure::report(ServiceError::message("The app list could not be encoded as text.")),
         "The app list could not be encoded as text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(c.failure.result(), ToolResult::failure(c.sentence));
    }
}

}  // namespace
}  // namespace orvanta
