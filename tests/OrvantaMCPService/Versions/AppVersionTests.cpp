/*
 * Tests version handling: numeric comparison of version strings, whether an app and system version
 * pair meets a server entry's minimums, how the current version is read from the main bundle's
 * info dictionary and the running system, and the hashing and equality of AppVersion. It also
 * tests the version text shown to the user. Every test is table-driven, and each case runs under
 * SCOPED_TRACE so that a failure names the case. Cases that depend on the bundle build a
 * ScopedMainBundleInfo from their own dictionary before reading.
 */
#include "OrvantaMCPService/Versions/AppVersion.h"
#include "OrvantaMCPService/Versions/MCPServerVersion.h"
#include "OrvantaMCPService/Versions/VersionText.h"
#include "platform/InfoDictionary.h"
#include "platform/SystemVersion.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace orvanta {
namespace {

// Reduces a comparison result to -1, 0 or 1, because the comparator's results are checked only by
// sign; for example, sign(-7) is 0 - 1 = -1.
int sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(VersionComparisonTest, DigitRunsCompareByValue) {
    // Four hundred nines is far more digits than any built-in integer holds, so the cases that use
    // it expect digit runs to compare by value at any length.
    const std::string longRun(400, '9');
    // The cases show that leading zeros don't count ("1.01" equals "1.1") and that an extra part
    // makes a version greater even when it is zero ("26.0.0" > "26.0"). In the last case, a 1
    // followed by 30 zeros is 31 digits against 30 nines, so the longer run is larger.
    const struct {
        std::string a;
        std::string b;
        int expected;
    } cases[] = {
        {"1.9", "1.10", -1},
        {"1.10", "1.9", 1},
        {"26.0", "26.0.1", -1},
        {"26.0.1", "26.0", 1},
        {"26.0.0", "26.0", 1},
        {"2.1", "2.1", 0},
        {"", "", 0},
        {"", "0", -1},
        {"1.01", "1.1", 0},
        {"1.002", "1.1", 1},
        {"10", "9", 1},
        {"1.0a", "1.0b", -1},
        {"1.0-beta", "1.0.1", -1},  // '-' orders before '.'
        {"a", "1", 1},
        {longRun, longRun + "9", -1},
        {"1." + longRun, "1." + longRun, 0},
        {"0000" + longRun, longRun, 0},
        {"1" + std::string(30, '0'), longRun.substr(0, 30), 1},
    };
    // Each case is also run with its arguments swapped and must flip sign, so the comparator must
    // be antisymmetric.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.a + " vs " + testCase.b);
        EXPECT_EQ(sign(compareVersionsNumerically(testCase.a, testCase.b)), testCase.expected);
        EXPECT_EQ(sign(compareVersionsNumerically(testCase.b, testCase.a)), -testCase.expected);
    }
}

TEST(AppVersionTest, SatisfiesMinimumsInNumericOrder) {
    // The cases expect satisfies to need both app version ≥ minimumAppVersion and system version ≥
    // minimumSystemVersion, compared numerically. For example, app 1.10 meets minimum 1.9 although
    // it sorts lower as text.
    const struct {
        const char* name;
        AppVersion version;
        std::string_view minimumApp;
        std::string_view minimumSystem;
        bool expected;
    } cases[] = {
        {"newer app", {"1.10", "26.0.0"}, "1.9", "26.0", true},
        {"older app, system not compared", {"1.2", "99.0.0"}, "1.10", "1.0", false},
        {"system with patch level against two parts", {"1.0", "26.0.0"}, "1.0", "26.0", true},
        {"equal versions", {"2.1", "26.1.0"}, "2.1", "26.1.0", true},
        {"older system", {"2.1", "25.9.9"}, "2.0", "26.0", false},
        {"newer system", {"2.1", "26.0.1"}, "2.1", "26.0", true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Only the two minimums are set; the entry's other fields keep their defaults.
        MCPServerVersion entry;
        entry.minimumAppVersion = testCase.minimumApp;
        entry.minimumSystemVersion = testCase.minimumSystem;
        EXPECT_EQ(testCase.version.satisfies(entry), testCase.expected);
    }
}

TEST(AppVersionTest, CurrentReadsTheShortVersionAndTheSystemVersion) {
    // The expected system part is built from the running machine's major.minor.patch, so the test
    // holds on any host.
    const auto system = platform::currentSystemVersion();
    const std::string systemText =
        std::to_string(system.major) + "." + std::to_string(system.minor) + "." + std::to_string(system.patch);
    // Only a string under CFBundleShortVersionString is used. A number, a missing key or no
    // dictionary at all each give the marketing version "0".
    const struct {
        const char* name;
        nlohmann::json info;
        std::string marketing;
    } cases[] = {
        {"text", {{"CFBundleShortVersionString", "2.1"}}, "2.1"},
        {"number instead of text", {{"CFBundleShortVersionString", 2.1}}, "0"},
        {"missing", {{"CFBundleVersion", "45"}}, "0"},
        {"no dictionary", nullptr, "0"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const platform::ScopedMainBundleInfo info(testCase.info);
        EXPECT_EQ(AppVersion::current(), (AppVersion{testCase.marketing, systemText}));
    }
}

TEST(AppVersionTest, EqualValuesHashAlike) {
    // The third element swaps the two fields and so must differ from the first, while the
    // duplicate collapses, which leaves 2 elements.
    const std::unordered_set<AppVersion> versions = {{"1.0", "26.0.0"}, {"1.0", "26.0.0"}, {"26.0.0", "1.0"}};
    EXPECT_EQ(versions.size(), 2U);
    EXPECT_EQ(std::hash<AppVersion>{}({"1.0", "26.0.0"}), std::hash<AppVersion>{}({"1.0", "26.0.0"}));
    EXPECT_NE((AppVersion{"1.0", "26.0.0"}), (AppVersion{"1.0", "26.0.1"}));
}

TEST(VersionTextTest, ShowsQuestionMarksForMissingParts) {
    // The text is "short (build)", taken from CFBundleShortVersionString and CFBundleVersion. Each
    // part that is absent or not a string shows as "?".
    const struct {
        const char* name;
        nlohmann::json info;
        std::string_view expected;
    } cases[] = {
        {"both", {{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "45"}}, "2.1 (45)"},
        {"build missing", {{"CFBundleShortVersionString", "2.1"}}, "2.1 (?)"},
        {"short version missing", {{"CFBundleVersion", "45"}}, "? (45)"},
        {"neither", nlohmann::json::object(), "? (?)"},
        {"short version a number", {{"CFBundleShortVersionString", 2}, {"CFBundleVersion", "45"}}, "? (45)"},
        {"build a number", {{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", 45}}, "2.1 (?)"},
        {"no dictionary", nullptr, "? (?)"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const platform::ScopedMainBundleInfo info(testCase.info);
        EXPECT_EQ(versionText(), testCase.expected);
    }
}

}  // namespace
}  // namespace orvanta
