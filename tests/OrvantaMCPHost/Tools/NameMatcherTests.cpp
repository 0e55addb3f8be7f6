#include <gtest/gtest.h>

#include "OrvantaMCPHost/Tools/NameMatcher.h"

namespace orvanta {
namespace {

TEST(NameMatcher, IgnoresCaseButNotDiacriticsAndEquatesCanonicalForms) {
    struct Case {
        const char* name;
        const char* part;
        bool matches;
    };
    const Case cases[] = {
        {"Sample App", "SAMPLE", true},
        {"sample tools", "SAMPLE", true},
        {"Other", "SAMPLE", false},
        {"Release", "rel", true},
        {"PRERELEASE checks", "rel", true},
        {"Café", "CAFÉ", true},
        {"Café", "cafe\u0301", true},               // decomposed part, precomposed name
        {"Cafe\u0301 Zürich", "café z", true},       // precomposed part, decomposed name
        {"Café Zu\u0308rich", "ZÜRICH", true},
        {"Cafe", "é", false},                        // diacritics count
        {"Café", "cafe", false},                     // "e" is not found inside "é"
        {"Cafe\u0301", "cafe", false},               // nor inside a decomposed "é"
        {"é", "e", false},
        {"e\u0301", "\u0301", false},                // a lone mark never matches half a character
        {"Straße", "STRASSE", true},                 // full case folding
        {"STRASSE", "straße", true},
        {"ΣΊΣΥΦΟΣ", "σίσυφος", true},                // final sigma folds like any sigma
        {"Build 🇩🇪 Nightly", "🇩🇪 night", true},
        {"Build 🇩🇪🇫🇷", "🇪🇫", false},              // would straddle two flags
        {"", "a", false},
        {"anything", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.part);
        EXPECT_EQ(NameMatcher(c.part).matches(c.name), c.matches);
    }
}

TEST(NameMatcher, SurvivesMalformedUTF8) {
    EXPECT_TRUE(NameMatcher("app").matches("\xFF\xFE My App"));
    EXPECT_FALSE(NameMatcher("\xC3").matches("Café"));
}

}  // namespace
}  // namespace orvanta
