// The reader accepts exactly what nlohmann's strict parser accepts, and reads
// what it holds.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "TrickyStrings.h"
#include "platform/json/JSONReader.h"
#include "platform/json/JSONText.h"

namespace orvanta::platform {
namespace {

using nlohmann::json;

bool readsWhole(std::string_view text) {
    JSONReader reader(text);
    reader.skipValue();
    return reader.finish();
}

// The string `literal`, as an object's key, reads as `expected`.
void expectKey(const std::string& literal, std::string_view expected) {
    const std::string member = "{" + literal + ":1}";
    JSONReader object(member);
    std::string_view key;
    EXPECT_TRUE(object.enterObject());
    EXPECT_TRUE(object.nextMember(key));
    EXPECT_EQ(key, expected);
}

TEST(JSONReader, AcceptsWhatTheParserAccepts) {
    const std::string longInteger(400, '7');
    for (const std::string& text : std::vector<std::string>{
             // well-formed
             R"({"a":[1,-2,3.5,"x\/y\u00e9",true,false,null,{},[]],"b":{"c":{"d":[[]]}}})", " \t\r\n7 ",
             "\xEF\xBB\xBF{}", R"("\ud83d\ude00 \u0000 \"\\\b\f\n\r\t")", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\x7f\"",
             "-0", "0.5e-3", "1E+2", "1e-400", "-0.0", "18446744073709551616", R"({"\u0061":1,"a":2})",
             R"( { "a" : 1 , "b" : [ 1 , 2 ] } )", R"("\/")", R"("\/\/\"\\")", R"("a\/")",
             // malformed
             "", " ", "\xEF\xBB", "{", "[1,]", "[,1]", "{,}", R"({"a":1,})", R"({"a" 1})", R"({a:1})", "01", "-",
             "1.", ".5", "1e", "+1", "1e400", "-1e400", longInteger, "tru", "nulll", "[1] x", "[1]]", "{}{}",
             "\"\xff\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe2\x82\"", "\"a\tb\"",
             "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"\\u12g4\"", "\"\\x\"", "\"abc", "\xc3\xa9",
             "[1 2]", R"({"a":1 "b":2})", R"({"a":1;"b":2})", R"("\/)", R"("\)", R"("a\/b\")",
             std::string("\"a\0b\"", 5), std::string("[1] \0x", 6), std::string("[1,\0]", 5)}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(readsWhole(text), json::accept(text));
        if (!json::accept(text)) {
            EXPECT_EQ(jsonSyntaxError(text).rfind("[json.exception.", 0), 0u) << jsonSyntaxError(text);
        }
    }
}

TEST(JSONReader, ReadsValuesAndKeys) {
    JSONReader reader(R"( {"s":"x\/y\u00e9\ud83d\ude00","k\u0065y":[true,null,-1.5e3]} )");
    std::string_view key;
    std::string text;
    bool flag = false;
    std::string_view number;
    ASSERT_EQ(reader.peek(), JSONReader::Kind::object);
    ASSERT_TRUE(reader.enterObject());
    ASSERT_TRUE(reader.nextMember(key));
    EXPECT_EQ(key, "s");
    ASSERT_TRUE(reader.readString(text));
    EXPECT_EQ(text, json::parse(R"("x\/y\u00e9\ud83d\ude00")").get<std::string>());
    ASSERT_TRUE(reader.nextMember(key));
    EXPECT_EQ(key, "key");
    ASSERT_TRUE(reader.enterArray());
    ASSERT_TRUE(reader.nextElement());
    ASSERT_TRUE(reader.readBoolean(flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(reader.nextElement());
    ASSERT_TRUE(reader.readNull());
    ASSERT_TRUE(reader.nextElement());
    ASSERT_TRUE(reader.readNumber(number));
    EXPECT_EQ(number, "-1.5e3");
    EXPECT_EQ(literalDouble(number), -1500.0);
    EXPECT_FALSE(reader.nextElement());
    EXPECT_FALSE(reader.nextMember(key));
    EXPECT_TRUE(reader.finish());
}

TEST(JSONReader, ReadsBackTheStringsTheWriterWrites) {
    for (const auto& text : trickyStrings()) {
        SCOPED_TRACE(testing::PrintToString(text));
        for (const Slash slash : {Slash::asIs, Slash::escaped}) {
            std::string literal;
            const bool utf8 = appendJSONString(literal, text, slash);
            JSONReader reader(literal);
            std::string read;
            EXPECT_TRUE(reader.readString(read));
            EXPECT_TRUE(reader.finish());
            EXPECT_EQ(read, utf8 ? text : json::parse(literal).get<std::string>());
            expectKey(literal, read);
        }
        // Unescaped between quotes, controls, a lone quote or backslash and
        // broken UTF-8 are refused where nlohmann refuses them, in a value and in a key.
        const std::string raw = "\"" + text + "\"";
        EXPECT_EQ(readsWhole(raw), json::accept(raw));
        EXPECT_EQ(readsWhole("{" + raw + ":1}"), json::accept("{" + raw + ":1}"));
    }
}

// An escaped quote, backslash or slash is kept from the text as the first
// byte of the next piece, wherever it stands and however many follow.
TEST(JSONReader, ReadsEscapesThatStandForThemselves) {
    for (const std::string literal :
         {R"("\/")", R"("\/\/")", R"("\"a\\")", R"("a\/b")", R"("\\\/\"")", R"("x\/\n\u00e9\/")",
          R"("https:\/\/download.example.com\/artifacts\/S1\/build-logs.zip?sig=abc%2Fdef\/")"}) {
        SCOPED_TRACE(literal);
        JSONReader reader(literal);
        std::string read = "left over";
        EXPECT_TRUE(reader.readString(read));
        EXPECT_TRUE(reader.finish());
        EXPECT_EQ(read, json::parse(literal).get<std::string>());
        expectKey(literal, read);
    }
}

TEST(JSONReader, SkipsAnyDepthAndTheRestOfAContainer) {
    const std::size_t depth = 2000000;
    EXPECT_TRUE(readsWhole(std::string(depth, '[') + std::string(depth, ']')));
    EXPECT_FALSE(readsWhole(std::string(depth, '{') + "\"k\":"));

    JSONReader reader(R"([1,{"a":[2,3]},"x"] )");
    ASSERT_TRUE(reader.enterArray());
    ASSERT_TRUE(reader.nextElement());
    std::string_view number;
    ASSERT_TRUE(reader.readNumber(number));
    reader.skipRestOfArray();
    EXPECT_TRUE(reader.finish());
}

TEST(JSONReader, LiteralDoubles) {
    EXPECT_EQ(literalDouble("0.1"), 0.1);
    EXPECT_EQ(literalDouble("1e-400"), 0.0);
    EXPECT_TRUE(std::isinf(literalDouble("1e400")));
    EXPECT_EQ(literalDouble("18446744073709551617"), 18446744073709551616.0);
}

}  // namespace
}  // namespace orvanta::platform
