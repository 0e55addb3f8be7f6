/*
 * Tests the logging layer. formatLogMessage fills printf-like conversions from typed LogArguments,
 * formatLogLine renders a record as one line with a UTC timestamp, and Logger emits records that
 * each live LogCapture collects. Each recognised conversion takes the next argument in order; a
 * wrong kind or a missing argument prints "<?>" instead of failing. Captures nest, and records
 * from many threads are all kept.
 */
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

namespace orvanta::platform {
namespace {

using namespace std::chrono_literals;

// Arguments are listed in the order the conversions consume them.
struct FormatCase {
    const char* name;
    std::string_view format;
    std::vector<LogArgument> arguments;
    std::string_view expected;
};

TEST(LogFormatTest, ConversionsTakeArgumentsOfTheirKind) {
    const std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    // %ld, %lld and %d take integers, while %s, %{public}s and %{public}@ take text. "%lld" is
    // read as one conversion, so "%lldx" gives "1x". "%%" gives "%", and a trailing "%", "%x" or
    // "%{private}s" stays literal without taking an argument. Extra arguments are ignored.
    const FormatCase cases[] = {
        {"ld", "port %ld", {std::int64_t{8723}}, "port 8723"},
        {"lld extreme", "%lld", {smallest}, "-9223372036854775808"},
        {"d", "%d items", {std::int64_t{-3}}, "-3 items"},
        {"s", "[%s]", {std::string("text")}, "[text]"},
        {"public s", "Could not open an MCP session: %{public}s", {std::string("boom")},
         "Could not open an MCP session: boom"},
        {"public object", "Rebinding on %ld failed: %{public}@", {std::int64_t{9000}, std::string("in use")},
         "Rebinding on 9000 failed: in use"},
        {"lld is not ld then d", "%lldx", {std::int64_t{1}}, "1x"},
        {"percent", "100%% sure", {}, "100% sure"},
        {"percent before conversion", "%%%d", {std::int64_t{5}}, "%5"},
        {"trailing percent", "50%", {}, "50%"},
        {"unknown conversion taken literally", "%x %d", {std::int64_t{5}}, "%x 5"},
        {"unknown privacy taken literally", "%{private}s", {std::string("secret")}, "%{private}s"},
        {"no conversions", "plain", {std::string("unused")}, "plain"},
        {"empty", "", {}, ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(formatLogMessage(testCase.format, testCase.arguments), testCase.expected);
    }
}

TEST(LogFormatTest, MismatchedOrMissingArgumentsShowAsPlaceholders) {
    // A mismatch still consumes its argument: with "%d %s" and the texts a and b, %d prints "<?>"
    // and %s receives b.
    const FormatCase cases[] = {
        {"number for a text", "%s", {std::int64_t{1}}, "<?>"},
        {"text for a number", "%ld", {std::string("1")}, "<?>"},
        {"text for public object", "%{public}@", {std::int64_t{2}}, "<?>"},
        {"missing", "%d and %s", {std::int64_t{1}}, "1 and <?>"},
        {"none at all", "%{public}s", {}, "<?>"},
        {"a mismatch still uses its argument", "%d %s", {std::string("a"), std::string("b")}, "<?> b"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(formatLogMessage(testCase.format, testCase.arguments), testCase.expected);
    }
}

TEST(LogLineTest, WritesTimeLevelSubsystemCategoryAndEscapedMessage) {
    // The fixed time point shows that the line uses millisecond precision and a "Z" suffix.
    const auto time = std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + 12h + 34min + 56s + 789ms;
    const struct {
        LogRecord record;
        std::string_view expected;
    } cases[] = {
        {{LogLevel::info, "app.sub", "Cat", "Listening"}, "2024-05-01T12:34:56.789Z info app.sub [Cat] Listening"},
        {{LogLevel::debug, "s", "c", "m"}, "2024-05-01T12:34:56.789Z debug s [c] m"},
        {{LogLevel::error, "s", "c", "line\nforged 2024 error"},
         "2024-05-01T12:34:56.789Z error s [c] line\\nforged 2024 error"},
        {{LogLevel::info, "s", "c", "a\tb\rc\x01\x1F\x7F"}, "2024-05-01T12:34:56.789Z info s [c] a\\tb\\x0Dc\\x01\\x1F\\x7F"},
        {{LogLevel::info, "s\n", "c]\n", "caf\xC3\xA9"}, "2024-05-01T12:34:56.789Z info s\\n [c]\\n] caf\xC3\xA9"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.expected);
        EXPECT_EQ(formatLogLine(testCase.record, time), testCase.expected);
    }
}

TEST(LoggerTest, CapturesRecordsOfEveryLevelWithTheirArguments) {
    LogCapture capture;
    const Logger logger("app.orvanta.Orvanta.MCPServer", "MCPHTTPServer");
    const std::string owned = "owned";
    // Arguments of any integer width or string type are accepted: short, long, long long and
    // size_t all fill %d, %ld or %lld, and literals, views and temporaries fill text conversions.
    logger.info("Rebinding on %ld failed: %{public}@", 9000, owned);
    logger.debug("%d %ld %lld %d", short{1}, 2L, 3LL, std::size_t{4});
    logger.error("%s %s %{public}s", "literal", std::string_view("view"), std::string("temporary"));

    const std::vector<LogRecord> expected = {
        {LogLevel::info, "app.orvanta.Orvanta.MCPServer", "MCPHTTPServer", "Rebinding on 9000 failed: owned"},
        {LogLevel::debug, "app.orvanta.Orvanta.MCPServer", "MCPHTTPServer", "1 2 3 4"},
        {LogLevel::error, "app.orvanta.Orvanta.MCPServer", "MCPHTTPServer", "literal view temporary"},
    };
    EXPECT_EQ(capture.records(), expected);
}

TEST(LoggerTest, NestedCapturesEachSeeRecordsWhileTheyLive) {
    const Logger logger("s", "c");
    LogCapture outer;
    logger.info("first");
    {
        // While both captures live, each record reaches both: inner sees only "second", and outer
        // ends with all three.
        LogCapture inner;
        logger.info("second");
        ASSERT_EQ(inner.records().size(), 1U);
        EXPECT_EQ(inner.records()[0].message, "second");
    }
    logger.info("third");
    const auto records = outer.records();
    ASSERT_EQ(records.size(), 3U);
    EXPECT_EQ(records[2].message, "third");
}

TEST(LoggerTest, CapturesRecordsFromManyThreadsWithoutLosingAny) {
    LogCapture capture;
    constexpr int threadCount = 8;
    constexpr int perThread = 200;
    {
        // The jthreads join when the vector leaves this block, so every record is logged before
        // the records are counted.
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < threadCount; ++thread) {
            threads.emplace_back([thread] {
                const Logger logger("s", "thread " + std::to_string(thread));
                for (int index = 0; index < perThread; ++index) logger.info("record %d", index);
            });
        }
    }
    const auto records = capture.records();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(threadCount * perThread));
    std::vector<int> perCategory(threadCount);
    // Each category ends in its thread's single digit, so counting by the last character shows
    // that all 200 records of each thread arrived.
    for (const auto& record : records) ++perCategory[static_cast<std::size_t>(record.category.back() - '0')];
    for (const int count : perCategory) EXPECT_EQ(count, perThread);
}

}  // namespace
}  // namespace orvanta::platform
