/*
 * Checks that ReportText builds a report's JSON text and its JSON-string-escaped copy together,
 * with every append writing to both text and quoted. The copy is compared with appendJSONString
 * run over the finished text, and each tool result's JSON is compared with what the tree writer
 * produces.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "OrvantaMCPHost/Tools/ListAppsReport.h"
#include "OrvantaMCPHost/Tools/ReportText.h"
#include "OrvantaMCPHost/Tools/RunDetailsReport.h"
#include "platform/json/JSONText.h"
#include "platform/mcp/JSONRPCCodec.h"
#include "tests/OrvantaMCPHost/Tools/SampleRecords.h"
#include "tests/support/ReportTree.h"

namespace orvanta {
namespace {

// Reference escaper: runs appendJSONString over the whole finished text, independent of
// ReportText's piece-by-piece escaping.
std::string asJSONString(std::string_view text) {
    std::string written;
    platform::appendJSONString(written, text);
    return written;
}

// Texts that escape differently once and twice.
constexpr std::string_view awkwardTexts[] = {
    "",
    "plain",
    R"(say "hi")",
    R"(C:\builds\"x")",
    "\\\\\"\"",
    "line\nnext\ttab\r\b\f",
    "\x01\x1f\x7f",
    "Café Zürich — 🚀 \u2028",
    "A1/W1/R1 </script>",
    R"(\u0041 is not A)",
};

// The quoted copy written with the text must be what escaping the finished
// text writes, whatever the values hold, and the answer as its tree writes it.
TEST(ReportText, QuotedCopyIsTheTextEscapedForEveryAwkwardValue) {
    for (const std::string_view awkward : awkwardTexts) {
        SCOPED_TRACE(std::string(awkward));
        const std::string value(awkward);
        // The first app carries the value in every field, one of them after a prefix, and the
        // second repeats it beside an empty and a default field, so the value is escaped in
        // several positions.
        const ListAppsReport apps{{{value, value, "com.example." + value, value}, {"A2", value, "", {}}}, 2};
        RunDetailsReport details = RunDetailsReport::make(testing::fullDetails());
        details.run.appName = value;
        for (const auto& result : {apps.toolResult(), details.toolResult()}) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->quotedText, asJSONString(result->text));
            EXPECT_EQ(result->toJSONText(), platform::mcp::writeJSON(testing::toolResultTree(*result)));
        }
    }
}

TEST(ReportText, WritesEachPieceToBoth) {
    static constexpr KeyPieces<1> a("a");
    static constexpr KeyPieces<1> b("b");
    ReportText written;
    written.appendPlain("{");
    // The flag marks the first key: true writes no leading comma and false writes one, as the
    // expected ,"b": shows.
    written.appendKey(a, true);
    written.appendString(R"(x"y\z/)");
    written.appendKey(b, false);
    written.appendPlain("[");
    written.appendNumber(675.0);
    written.appendPlain(",");
    written.appendNumber(-0.5);
    written.appendPlain(",true]}");
    // finish runs before text and quoted are read.
    written.finish();
    EXPECT_EQ(written.text, R"({"a":"x\"y\\z/","b":[675,-0.5,true]})");
    EXPECT_EQ(written.quoted, asJSONString(written.text));
}

TEST(ReportText, RefusesAValueThatIsNotUTF8) {
    for (const char* bad : {"\xFF", "Caf\xC3", "\xED\xA0\x80"}) {
        ReportText written;
        EXPECT_FALSE(written.appendString(bad));
    }
}

}  // namespace
}  // namespace orvanta
