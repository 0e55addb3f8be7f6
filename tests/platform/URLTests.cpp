/*
 * Table-driven tests of URL. parse accepts only absolute URLs with a scheme and an authority
 * holding a host, with an optional decimal port. It refuses spaces, control and non-ASCII bytes,
 * malformed percent escapes and a second '#'. The accessors give a lowercased scheme but keep the
 * host's case and the original text. appendingPathComponent and lastPathComponent handle slashes,
 * the query and fragment, and percent-encoding.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/URL.h"

namespace orvanta::platform {
namespace {

TEST(URLTests, ReadsAbsoluteURLsAndRefusesEverythingElse) {
    struct Case {
        std::string_view text;
        bool valid;
    };
    // Ports are checked for range and form: 65536, an empty port after ':' and "8a" are all
    // refused.
    const Case cases[] = {
        {"https://example.com", true},
        {"https://example.com/", true},
        {"HTTPS://Example.com:8443/a/b.zip?x=1#top", true},
        {"http://127.0.0.1:80/versions.json", true},
        {"https://[::1]:443/x", true},
        {"https://user:pw@example.com/a%20b", true},
        {"", false},
        {"versions.json", false},              // relative
        {"/releases/1.0.zip", false},           // relative
        {"mailto:someone@example.com", false},  // no authority
        {"https://", false},                    // no host
        {"https://:443/x", false},
        {"https://example.com:65536/", false},
        {"https://example.com:/", false},
        {"https://example.com:8a/", false},
        {"https://exa mple.com/", false},
        {"https://example.com/a b", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
        {"https://example.com/\x01", false},
        {"https://example.com/caf\xC3\xA9", false},
        {"https://example.com/a#b#c", false},
        {"https://[::1/x", false},
        {"1https://example.com", false},
    };
    for (const auto& c : cases) {
        // Only acceptance is checked here; the parts of accepted URLs are tested below.
        EXPECT_EQ(URL::parse(c.text).has_value(), c.valid) << c.text;
    }
}

TEST(URLTests, PartsOfAURL) {
    const auto url = URL::parse("HTTPS://user@Example.com:8443/a/b.zip?x=1#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "Example.com");
    EXPECT_EQ(url->path(), "/a/b.zip");
    EXPECT_EQ(url->absoluteString(), "HTTPS://user@Example.com:8443/a/b.zip?x=1#top");
    // The host of an IPv6 literal keeps its brackets.
    EXPECT_EQ(URL::parse("https://[::1]:8/")->host(), "[::1]");
}

// The component goes into the path before any query and fragment, with exactly one slash joining
// it; space, '?' and '#' are escaped as %20, %3F and %23 so they cannot start a query or fragment.
TEST(URLTests, AppendingAPathComponentKeepsQueryAndAddsOneSlash) {
    const struct {
        std::string_view base;
        std::string_view component;
        std::string_view expected;
    } cases[] = {
        {"https://example.com", "versions.json", "https://example.com/versions.json"},
        {"https://example.com/", "versions.json", "https://example.com/versions.json"},
        {"https://example.com/releases", "versions.json", "https://example.com/releases/versions.json"},
        {"https://example.com/releases/", "versions.json", "https://example.com/releases/versions.json"},
        {"https://example.com/r?channel=beta#x", "versions.json", "https://example.com/r/versions.json?channel=beta#x"},
        {"https://example.com", "a b?#", "https://example.com/a%20b%3F%23"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(URL::parse(c.base)->appendingPathComponent(c.component).absoluteString(), c.expected) << c.base;
    }
}

// Trailing slashes are skipped, a URL without a path gives an empty text, and the result is
// percent-decoded. So "%2E%2E" gives "..", "%2F" puts slashes inside one component, and "%00"
// gives an embedded NUL, which is why that case spells out a length of 3.
TEST(URLTests, LastPathComponentIsDecodedAndSkipsTrailingSlashes) {
    const struct {
        std::string_view url;
        std::string_view expected;
    } cases[] = {
        {"https://example.com", ""},
        {"https://example.com/", ""},
        {"https://example.com//", ""},
        {"https://example.com/a/Server-1.2.zip", "Server-1.2.zip"},
        {"https://example.com/a/dir/", "dir"},
        {"https://example.com/a/b.zip?name=c.zip#d", "b.zip"},
        {"https://example.com/a/%2E%2E", ".."},
        {"https://example.com/a/..%2F..%2Fx", "../../x"},
        {"https://example.com/a/b%00c", std::string_view("b\0c", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(URL::parse(c.url)->lastPathComponent(), c.expected) << c.url;
    }
}

}  // namespace
}  // namespace orvanta::platform
