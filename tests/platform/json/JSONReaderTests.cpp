// The reader accepts exactly what nlohmann's strict parser accepts, and reads
// what it holds.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "TrickyStrings.h"
#include "platform/json/JSONReader.h"
#include "platform/json/JSONText.h"
#include "platform/json/WholeNumber.h"

namespace orvanta::platform {
namespace {

using nlohmann::json;

// True only when one value can be skipped and finish() then succeeds, so stray text after the
// value has to make it false; the tests compare this with json::accept.
bool readsWhole(std::string_view text) {
    JSONReader reader(text);
    reader.skipValue();
    return reader.finish();
}

// The string `literal`, as an object's key, reads as `expected`.
void expectKey(const std::string& literal, std::string_view expected) {
    // Wraps the string literal as the sole key of a one-member object, so the same literal is also
    // checked through nextMember's key path.
    const std::string member = "{" + literal + ":1}";
    JSONReader object(member);
    std::string_view key;
    EXPECT_TRUE(object.enterObject());
    EXPECT_TRUE(object.nextMember(key));
    EXPECT_EQ(key, expected);
}

TEST(JSONReader, AcceptsWhatTheParserAccepts) {
    // Four hundred digits, placed among the malformed texts.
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
        // The grouping comments above are only labels: for every text the expectation comes from
        // json::accept, not from which group it sits in.
        EXPECT_EQ(readsWhole(text), json::accept(text));
        if (!json::accept(text)) {
            // rfind at position 0 returns 0 only when the message starts with nlohmann's exception
            // prefix, so each refused text must produce a parser-style error message.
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
    // literalDouble turns the kept text "-1.5e3" into -1500.0.
    EXPECT_EQ(literalDouble(number), -1500.0);
    // At the end of each container the next call returns false instead of failing, and the outer
    // object closes only after the inner array has.
    EXPECT_FALSE(reader.nextElement());
    EXPECT_FALSE(reader.nextMember(key));
    EXPECT_TRUE(reader.finish());
}

TEST(JSONReader, ReadsBackTheStringsTheWriterWrites) {
    for (const auto& text : trickyStrings()) {
        SCOPED_TRACE(testing::PrintToString(text));
        // When appendJSONString reports the text was not valid UTF-8, the literal no longer spells
        // the input, so the expected value falls back to nlohmann's reading of that literal.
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
        // The text is put between quotes without escaping, so controls, quotes, backslashes and
        // broken UTF-8 appear raw.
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
        // Starting from a non-empty string shows that readString replaces its target rather than
        // appending to it.
        std::string read = "left over";
        EXPECT_TRUE(reader.readString(read));
        EXPECT_TRUE(reader.finish());
        EXPECT_EQ(read, json::parse(literal).get<std::string>());
        expectKey(literal, read);
    }
}

TEST(JSONReader, SkipsAnyDepthAndTheRestOfAContainer) {
    // Two million levels of nesting must be skipped whole, and an unclosed object nested as deeply
    // must be refused rather than accepted.
    const std::size_t depth = 2000000;
    EXPECT_TRUE(readsWhole(std::string(depth, '[') + std::string(depth, ']')));
    EXPECT_FALSE(readsWhole(std::string(depth, '{') + "\"k\":"));

    JSONReader reader(R"([1,{"a":[2,3]},"x"] )");
    ASSERT_TRUE(reader.enterArray());
    ASSERT_TRUE(reader.nextElement());
    std::string_view number;
    ASSERT_TRUE(reader.readNumber(number));
    // After the first element, the nested object, the string and the closing bracket are passed
    // over, leaving only the trailing space for finish.
    reader.skipRestOfArray();
    EXPECT_TRUE(reader.finish());
}

// A key named in advance is taken in place only when written compactly, just
// after the brace or comma; anything else leaves the text for nextMember.
TEST(JSONReader, ReadsANamedKeyInPlaceOnlyWhenCompact) {
    struct Case {
        std::string text;  // an object whose first member is read, then the one named
        bool inPlace;
    };
    const std::vector<Case> cases = {
        {R"({"a":0,"id":7})", true},
        {R"({"id":7})", true},
        {R"({"a":0,"i":7})", false},
        {R"({"a":0,"idx":7})", false},
        {R"({"a":0,"i\u0064":7})", false},
        {R"({"a":0, "id":7})", false},
        {R"({"a":0,"id" :7})", false},
        {R"({"a":0 ,"id":7})", false},
        {R"({"a":0,"id"7})", false},
        {R"({"a":0,"id")", false},
        {R"({"a":0,"id"})", false},
        {R"({"a":0})", false},
        {R"({"a":0,)", false},
        {R"({})", false},
        {R"({"a":0;"id":7})", false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        JSONReader reader(testCase.text);
        std::string_view key;
        std::string_view number;
        ASSERT_TRUE(reader.enterObject());
        // Only texts starting with a first member "a" have one to read; the others ask for "id"
        // straight after the opening brace.
        if (testCase.text.starts_with(R"({"a")")) {
            ASSERT_TRUE(reader.nextMember(key) && reader.readNumber(number));
        }
        // The remaining length is recorded so a refused nextMemberNamed can be shown to have
        // consumed nothing and not to have marked the reader failed.
        const std::size_t before = reader.rest().size();
        EXPECT_EQ(reader.nextMemberNamed("id"), testCase.inPlace);
        if (testCase.inPlace) {
            EXPECT_TRUE(reader.readNumber(number));
            EXPECT_EQ(number, "7");
        } else {
            EXPECT_EQ(reader.rest().size(), before);  // nothing read
            EXPECT_FALSE(reader.failed());
        }
        reader.skipRestOfObject();
        // After skipping, finish must agree with json::accept, so a malformed tail that the
        // named-key check left alone is still caught.
        EXPECT_EQ(reader.finish(), json::accept(testCase.text));
    }
}

// A number in its plain form is read as its digits; the double and the whole
// number made from them are those its literal gives.
TEST(JSONReader, PlainNumbersReadAsTheirLiterals) {
    // A fixed seed makes the twenty thousand random literals the same on every run.
    std::mt19937_64 random(18);
    const auto digits = [&](std::size_t most) {
        // Between 1 and `most` random decimal digits.
        std::string text(1 + random() % most, '0');
        for (char& digit : text) {
            digit = static_cast<char>('0' + random() % 10);
        }
        return text;
    };
    std::vector<std::string> literals = {"0", "-0", "-0.0", "0.5", "770545781.5", "9007199254740993",
                                         "9223372036854775807", "-9223372036854775808", "9223372036854775808",
                                         "1234567890123456789", "12345678901234567890", "0.1e1", "42.0", "1e22"};
    for (int made = 0; made < 20000; ++made) {
        std::string integer = digits(20);
        // Strips leading zeros but keeps the last digit: "007" becomes "7", while for "000"
        // find_first_not_of gives npos, min picks size-1 = 2, and "0" remains.
        integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));  // no leading zero
        std::string literal = (random() % 4 == 0 ? "-" : "") + integer;
        // Appended piece by piece: see OrvantaMCPHost/Tools/ReportJSON.cpp on g++ 12's -Wrestrict.
        if (random() % 2 == 0) {
            literal += '.';
            literal += digits(20);
        }
        if (random() % 8 == 0) {
            literal += 'e';
            // The exponent runs from -20 to 19, sometimes negative, so the rendered literal can
            // contain "e-".
            literal += std::to_string(static_cast<int>(random() % 40) - 20);
        }
        literals.push_back(literal);
    }
    for (const auto& literal : literals) {
        JSONReader reader(literal);
        NumberLiteral number;
        ASSERT_TRUE(reader.readNumber(number) && reader.finish()) << literal;
        ASSERT_EQ(number.text, literal);
        const std::string mantissa = literal.substr(0, literal.find_first_of("eE"));
        const std::size_t point = mantissa.find('.');
        const std::size_t fraction = point == std::string::npos ? 0 : mantissa.size() - point - 1;
        // Plain means no exponent and at most 19 digit characters once the sign and point are
        // removed: "-12.5" counts 5-1-1 = 3 and is plain, while the 20-digit
        // "12345678901234567890" is not.
        EXPECT_EQ(number.plain, mantissa.size() == literal.size() &&
                                    mantissa.size() - (number.negative ? 1 : 0) - (fraction > 0 ? 1 : 0) <= 19)
            << literal;
        if (number.plain) {
            std::string all = mantissa.substr(number.negative ? 1 : 0);
            std::erase(all, '.');
            // The digits field holds every mantissa digit with the point dropped, so "-12.5" gives
            // 125 with one fraction digit.
            EXPECT_EQ(number.digits, std::stoull(all)) << literal;
            EXPECT_EQ(number.fractionDigits, fraction) << literal;
        }
        // Comparing bit patterns rather than values makes 0.0 and -0.0 differ, so "-0" and "-0.0"
        // must keep their sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(literalDouble(number)),
                  std::bit_cast<std::uint64_t>(literalDouble(std::string_view(literal))))
            << literal;
        // Whole-number conversion must give the same result whether it starts from the parsed
        // literal or from the raw text.
        EXPECT_EQ(exactIntegerLiteral(number), exactIntegerLiteral(std::string_view(literal))) << literal;
    }
}

TEST(JSONReader, LiteralDoubles) {
    EXPECT_EQ(literalDouble("0.1"), 0.1);
    // A value too small for a double reads as zero, and one too large reads as infinity.
    EXPECT_EQ(literalDouble("1e-400"), 0.0);
    EXPECT_TRUE(std::isinf(literalDouble("1e400")));
    // 2^64 + 1 needs more precision than a double has, so it rounds to 18446744073709551616.0.
    EXPECT_EQ(literalDouble("18446744073709551617"), 18446744073709551616.0);
}

}  // namespace
}  // namespace orvanta::platform
