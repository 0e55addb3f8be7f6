/*
 * Checks TransportHeaders as a sorted map keyed by exact header spelling, where "Accept" and
 * "accept" are separate entries and lookup, erase and try_emplace match only the exact spelling.
 * `joining` must equal adding lines one by one, with a repeated spelling's values comma-joined in
 * arrival order. `spellingsOf` must return every spelling of a name, whatever its case, as one
 * adjacent range ordered by bytes.
 */
#include "platform/mcp/TransportHeaders.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::platform::mcp {
namespace {

using Entries = std::vector<TransportHeaders::value_type>;

// Copies entries in iteration order, so comparisons see the order that HeaderNameOrder gives.
Entries entriesOf(const TransportHeaders& headers) { return {headers.begin(), headers.end()}; }

TEST(TransportHeadersTest, BehavesAsAMapOfSpellings) {
    // Only the first value of a repeated spelling is kept, so the third pair is dropped and three
    // entries remain.
    TransportHeaders headers = {{"Accept", "a"}, {"Host", "h"}, {"Accept", "dropped"}, {"accept", "b"}};
    EXPECT_EQ(headers.size(), 3U);
    EXPECT_EQ(headers.at("Accept"), "a");  // a list keeps the first value of a spelling
    EXPECT_EQ(headers.at("accept"), "b");
    EXPECT_THROW((void)headers.at("ACCEPT"), std::out_of_range);

    std::string name = "Host";
    // Inserting a spelling that already exists returns the present entry with added == false, and
    // the new value "other" is discarded.
    const auto [existing, added] = headers.try_emplace(std::move(name), "other");
    EXPECT_FALSE(added);
    EXPECT_EQ(existing->second, "h");
    EXPECT_EQ(name, "Host");  // left for the caller, who joins the value
    existing->second += ", h2";
    EXPECT_EQ(headers.at("Host"), "h, h2");

    headers["Origin"] = "o";
    headers["Origin"] += "!";
    EXPECT_EQ(headers.at("Origin"), "o!");
    EXPECT_EQ(headers.erase("origin"), 0U);  // exact spellings only
    EXPECT_EQ(headers.erase("Origin"), 1U);
    // The expected value lists its entries out of order; equality still holds because both maps
    // sort the same contents.
    EXPECT_EQ(headers, (TransportHeaders{{"accept", "b"}, {"Host", "h, h2"}, {"Accept", "a"}}));
}

// What joining must equal: the lines added one by one, a repeated spelling's
// values joined in the order they came.
TransportHeaders addedOneByOne(const Entries& lines) {
    TransportHeaders headers;
    for (const auto& [name, value] : lines) {
        // A repeated spelling appends ", " and the value, so an empty value still adds the
        // separator: "b" lines "1", "4", "" give "1, 4, ".
        auto [entry, added] = headers.try_emplace(std::string(name), value);
        if (!added) {
            entry->second += ", " + value;
        }
    }
    return headers;
}

TEST(TransportHeadersTest, JoiningSortsOnceAndJoinsRepeatedSpellingsInTheirOrder) {
    Entries manyNames;  // arriving in the order that moved the most entries one by one
    for (int index = 2000; index > 0; --index) {
        manyNames.emplace_back("x-" + std::to_string(index), std::to_string(index));
    }
    // Cases cover no lines, one line, spellings differing only in case interleaved with another
    // name, an empty repeated value, and 2000 distinct names.
    const Entries cases[] = {
        {},
        {{"Host", "h"}},
        {{"Accept", "a"}, {"accept", "b"}, {"Accept", "c"}, {"Host", "h"}, {"Accept", "d"}},
        {{"b", "1"}, {"A", "2"}, {"a", "3"}, {"b", "4"}, {"B", "5"}, {"b", ""}},
        manyNames,
    };
    for (const Entries& lines : cases) {
        EXPECT_EQ(TransportHeaders::joining(lines), addedOneByOne(lines)) << lines.size() << " lines";
    }
    // Only the exact "Accept" lines join, in arrival order, while "accept" keeps its own value
    // "b".
    EXPECT_EQ(TransportHeaders::joining(cases[2]).at("Accept"), "a, c, d");
}

TEST(TransportHeadersTest, KeepsTheSpellingsOfANameTogetherInByteOrder) {
    const TransportHeaders headers = {{"x-b", "3"},          {"Content-Type", "t"}, {"X-A", "1"}, {"MCP-Session-Id", "s"},
                                      {"Content-Length", "l"}, {"x-a", "2"},        {"X-a", "4"}};
    const auto spellings = [&](std::string_view name) {
        const auto [first, last] = headers.spellingsOf(name);
        return Entries(first, last);
    };
    EXPECT_EQ(spellings("x-A"), (Entries{{"X-A", "1"}, {"X-a", "4"}, {"x-a", "2"}}));
    EXPECT_EQ(spellings("X-B"), (Entries{{"x-b", "3"}}));
    EXPECT_EQ(spellings("content-length"), (Entries{{"Content-Length", "l"}}));
    EXPECT_EQ(spellings("mcp-session-id"), (Entries{{"MCP-Session-Id", "s"}}));
    EXPECT_TRUE(spellings("X-C").empty());
    // "Content" is a prefix of two names yet matches neither, so names are compared whole.
    EXPECT_TRUE(spellings("Content").empty());

    // Every entry once, each name's spellings side by side.
    const auto entries = entriesOf(headers);
    ASSERT_EQ(entries.size(), 7U);
    for (std::size_t index = 0; index + 1 < entries.size(); ++index) {
        // Each adjacent pair must be strictly ordered, which rules out duplicate entries and shows
        // that iteration follows HeaderNameOrder.
        EXPECT_TRUE(HeaderNameOrder{}(entries[index].first, entries[index + 1].first)) << index;
    }
}

}  // namespace
}  // namespace orvanta::platform::mcp
