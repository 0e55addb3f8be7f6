/*
 * Tests the app-list tool. It fetches the companion's apps, keeps those whose name contains the
 * trimmed nameContains text ignoring case, reports the number of matches as totalCount and then
 * cuts the list to limit. Output is JSON text with sorted keys, dates written to the whole second
 * and absent optional fields left out. Bad arguments are refused before the provider is asked, and
 * provider or text-encoding failures become failure results.
 */
#include <gtest/gtest.h>

#include "OrvantaMCPHost/Tools/ListAppsTool.h"
#include "SampleRecords.h"
#include "ToolTestSupport.h"
#include "tests/support/ReportTree.h"

namespace orvanta {
namespace {

using nlohmann::json;
using testing::app;
using testing::FakeProviders;
using testing::runToCompletion;

class ListAppsToolTest : public ::testing::Test {
protected:
    ToolResult call(json arguments) { return runToCompletion(tool.call(std::move(arguments))); }

    // The ids of the reported apps and the total count, from the structured content.
    static std::pair<std::vector<std::string>, std::int64_t> listed(const ToolResult& result) {
        // Dereferenced without a check, because every call that reaches here is expected to carry
        // structured content.
        const json report = *testing::structuredContent(result);
        std::vector<std::string> ids;
        for (const json& entry : report.at("apps")) {
            ids.push_back(entry.at("id").get<std::string>());
        }
        return {ids, report.at("totalCount").get<std::int64_t>()};
    }

    std::shared_ptr<FakeProviders> provider = std::make_shared<FakeProviders>();
    ListAppsTool tool{provider};
};

TEST_F(ListAppsToolTest, FiltersByNameThenCountsThenCuts) {
    struct Case {
        const char* label;
        std::vector<ServiceApp> apps;
        json arguments;
        std::vector<std::string> ids;
        std::int64_t totalCount;
    };
    const std::vector<ServiceApp> three{app("1", "Sample App"), app("2", "Other"), app("3", "sample tools")};
    const std::vector<ServiceApp> five{app("1", "a"), app("2", "b"), app("3", "c"), app("4", "d"), app("5", "e")};
    // In "limit after the filter", two apps match "sample" and limit 1 keeps the first, so
    // totalCount is 2 while only one id comes back. A blanks-only nameContains filters nothing,
    // and the bundle ID is never searched, so "com.example" finds no app.
    const Case cases[] = {
        {"no arguments", three, json::object(), {"1", "2", "3"}, 3},
        {"name ignoring case", three, {{"nameContains", "SAMPLE"}}, {"1", "3"}, 2},
        {"name of blanks filters nothing", three, {{"nameContains", "   "}}, {"1", "2", "3"}, 3},
        {"trimmed name", three, {{"nameContains", "  other\n"}}, {"2"}, 1},
        {"only the name is searched", three, {{"nameContains", "com.example"}}, {}, 0},
        {"no match", three, {{"nameContains", "Zürich"}}, {}, 0},
        {"limit below the count", five, {{"limit", 2}}, {"1", "2"}, 5},
        {"limit above the count", {app("1", "a"), app("2", "b")}, {{"limit", 10}}, {"1", "2"}, 2},
        {"limit as a whole float", five, {{"limit", 2.0}}, {"1", "2"}, 5},
        {"limit after the filter", three, {{"limit", 1}, {"nameContains", "sample"}}, {"1"}, 2},
        {"largest limit", five, {{"limit", INT64_MAX}}, {"1", "2", "3", "4", "5"}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        provider->appsReply = c.apps;
        ToolResult result = call(c.arguments);
        ASSERT_FALSE(result.isError) << result.text;
        EXPECT_EQ(listed(result), std::make_pair(c.ids, c.totalCount));
    }
}

TEST_F(ListAppsToolTest, WritesAppsWithSortedKeysAndWholeSecondDates) {
    // The first app has every field set; the second comes from the helper without a date, so its
    // entry has no latestBuildDate. 770472000.75 is written as 12:00:00 without the fraction, and
    // the fourth field does not appear in the text.
    provider->appsReply = std::vector<ServiceApp>{
        ServiceApp{"A1", "Café Zürich", "app/bundle", "https://icons.example.com/{w}x{h}.png", Date{770472000.75}},
        app("A2", "Plain"),
    };
    ToolResult result = call(json::object());
    EXPECT_EQ(result.text,
              R"({"apps":[{"bundleID":"app/bundle","id":"A1","latestBuildDate":"2025-06-01T12:00:00Z",)"
              R"("name":"Café Zürich"},{"bundleID":"com.example.A2","id":"A2","name":"Plain"}],"totalCount":2})");
    EXPECT_TRUE(result.isStructured);
}

TEST_F(ListAppsToolTest, AnEmptyListIsAnEmptyArray) {
    EXPECT_EQ(call(json::object()).text, R"({"apps":[],"totalCount":0})");
}

TEST_F(ListAppsToolTest, RefusesBadArgumentsInReadingOrderWithoutAskingTheCompanion) {
    struct Case {
        const char* label;
        json arguments;
        const char* sentence;
    };
    // limit 0, a string limit and 1e19, which is beyond INT64_MAX, all share one sentence. When
    // both arguments are wrong, only limit's error is reported.
    const Case cases[] = {
        {"limit zero", {{"limit", 0}}, "limit must be a whole number of 1 or more."},
        {"limit as text", {{"limit", "2"}}, "limit must be a whole number of 1 or more."},
        {"limit beyond the range", {{"limit", 1e19}}, "limit must be a whole number of 1 or more."},
        {"name as a number", {{"nameContains", 5}}, "nameContains must be a string."},
        {"both wrong: limit first", {{"nameContains", 5}, {"limit", -1}}, "limit must be a whole number of 1 or more."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(call(c.arguments), ToolResult::failure(c.sentence));
    }
    // None of the refused calls reached the provider.
    EXPECT_EQ(provider->requestCount(), 0u);
}

TEST_F(ListAppsToolTest, ProviderAndEncodingFailuresAreFailureResults) {
    provider->appsReply = unexpected(ServiceClientError::service(ServiceError::locked()));
    EXPECT_EQ(call(json::object()), ToolResult::failure("Orvanta is locked. Open it and unlock to continue."));

    // 0xC3 opens a two-byte UTF-8 sequence that never finishes, so the name can't be encoded.
    provider->appsReply = std::vector<ServiceApp>{app("A1", "Bad \xC3")};
    EXPECT_EQ(call(json::object()), ToolResult::failure("The app list could not be encoded as text."));
    // The name filter runs first, so a broken name that is filtered out does no harm.
    EXPECT_FALSE(call({{"nameContains", "good"}}).isError);
}

}  // namespace
}  // namespace orvanta
