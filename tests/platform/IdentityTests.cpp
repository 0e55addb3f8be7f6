/*
 * Tests the identity helpers: makeUUIDString, parseSystemVersion with currentSystemVersion, and
 * the main bundle info dictionary built from build constants. ScopedMainBundleInfo swaps in a
 * replacement dictionary for its lifetime, and nested replacements are undone innermost first.
 * infoString returns a key's value only when the dictionary is an object and the value is a
 * string.
 */
#include "platform/BuildInfo.h"
#include "platform/InfoDictionary.h"
#include "platform/SystemVersion.h"
#include "platform/UUID.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace orvanta::platform {
namespace {

TEST(UUIDTest, IsUpperCaseVersionFourAndUnique) {
    // The pattern requires uppercase hex, version digit 4 at the start of the third group, and 8,
    // 9, A or B at the start of the fourth group.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int index = 0; index < 2000; ++index) {
        const auto uuid = makeUUIDString();
        ASSERT_TRUE(std::regex_match(uuid, form)) << uuid;
        seen.insert(uuid);
    }
    // A set of 2000 distinct strings shows there were no repeats in this run.
    EXPECT_EQ(seen.size(), 2000U);
}

TEST(SystemVersionTest, ParsesTheLeadingNumbersOfAReleaseText) {
    const struct {
        std::string_view release;
        SystemVersion expected;
    } cases[] = {
        {"6.1.0-18-amd64", {6, 1, 0}},
        {"6.8.12+rpt-rpi-v8", {6, 8, 12}},
        {"5.15", {5, 15, 0}},
        {"6", {6, 0, 0}},
        {"4.19.0.1", {4, 19, 0}},
        {"6.x.3", {6, 0, 0}},
        {"6..3", {6, 0, 0}},
        {".1.2", {0, 0, 0}},
        {"-5.1.2", {0, 0, 0}},
        {"", {0, 0, 0}},
        {"generic", {0, 0, 0}},
        {"99999999999999999999.1.2", {0, 0, 0}},
        {"6.1.99999999999999999999", {6, 1, 0}},
        {"007.010.002", {7, 10, 2}},
    };
    // Up to three dot-separated decimal numbers are read from the start. A field stops at its
    // first non-digit and the rest become 0, and a fourth number is ignored. An oversized major
    // zeroes everything, while an oversized patch zeroes only itself. Leading zeros stay decimal,
    // so "007.010.002" gives 7.10.2.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.release);
        EXPECT_EQ(parseSystemVersion(testCase.release), testCase.expected);
    }
}

TEST(SystemVersionTest, CurrentSystemHasAKernelMajorVersion) {
    EXPECT_GT(currentSystemVersion().major, 0);
}

TEST(InfoDictionaryTest, HoldsTheBuildIdentity) {
    const auto info = mainBundleInfo();
    ASSERT_TRUE(info.is_object());
    EXPECT_EQ(info.at("CFBundleIdentifier"), build::serverBundleIdentifier);
    // The server identifier is the base bundle identifier with ".MCPServer" appended.
    EXPECT_EQ(std::string(build::serverBundleIdentifier), std::string(build::bundleIdentifier) + ".MCPServer");
    EXPECT_EQ(info.at("CFBundleShortVersionString"), build::shortVersion);
    EXPECT_EQ(info.at("CFBundleVersion"), build::buildVersion);
    EXPECT_EQ(mainBundleString("CFBundleVersion"), build::buildVersion);
}

TEST(InfoDictionaryTest, ReplacementsNestAndRestore) {
    {
        ScopedMainBundleInfo outer(nlohmann::json{{"CFBundleVersion", "7"}});
        EXPECT_EQ(mainBundleString("CFBundleVersion"), "7");
        {
            // A null replacement acts as no dictionary at all, so every lookup gives nullopt.
            ScopedMainBundleInfo inner(nullptr);
            EXPECT_TRUE(mainBundleInfo().is_null());
            EXPECT_EQ(mainBundleString("CFBundleVersion"), std::nullopt);
        }
        EXPECT_EQ(mainBundleString("CFBundleVersion"), "7");
    }
    EXPECT_EQ(mainBundleString("CFBundleVersion"), build::buildVersion);
}

TEST(InfoDictionaryTest, OnlyTextValuesOfAnObjectCount) {
    const struct {
        const char* name;
        nlohmann::json info;
        std::optional<std::string> expected;
    } cases[] = {
        {"text", {{"k", "v"}}, "v"},
        {"number", {{"k", 2}}, std::nullopt},
        {"null value", {{"k", nullptr}}, std::nullopt},
        {"missing", {{"other", "v"}}, std::nullopt},
        {"not an object", nlohmann::json::array({"k", "v"}), std::nullopt},
        {"no dictionary", nullptr, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A value counts only if it is a string inside an object. A number, a null, a missing key,
        // an array or no dictionary all give nullopt.
        EXPECT_EQ(infoString(testCase.info, "k"), testCase.expected);
    }
}

}  // namespace
}  // namespace orvanta::platform
