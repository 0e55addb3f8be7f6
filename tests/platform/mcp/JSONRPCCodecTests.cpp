/*
 * Checks the JSON-RPC helpers and the event frame writer. classifyMessage sorts a parsed message
 * into request, notification or response. requestIDText turns an id into text. parseJSON enforces
 * maxMessageDepth. writeJSON and appendJSONString match nlohmann's writer with the replace
 * handler. formatEvent builds server-sent event frames.
 */
#include <gtest/gtest.h>

#include "platform/mcp/EventFrame.h"
#include "platform/mcp/JSONRPCCodec.h"

namespace orvanta::platform::mcp {
namespace {

using nlohmann::json;

TEST(JSONRPCCodecTest, ClassifiesWithoutLookingAtVersion) {
    struct Case {
        std::string text;
        std::optional<MessageKind> kind;
    };
    // The kind follows from the message's shape alone; "jsonrpc" is never read. A string method
    // with a string id, or a whole-number id within int64 (2.0 counts), makes a request. A null,
    // fractional, boolean or out-of-range id turns it into a notification. An id with result or
    // error makes a response, even next to a non-string method. Anything else, arrays and bare
    // strings included, gives nullopt.
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", MessageKind::request},
        {R"({"id":"a","method":"ping"})", MessageKind::request},
        {R"({"jsonrpc":"1.0","id":2.0,"method":"ping"})", MessageKind::request},
        {R"({"method":"notifications/initialized"})", MessageKind::notification},
        {R"({"id":null,"method":"ping"})", MessageKind::notification},
        {R"({"id":1.5,"method":"ping"})", MessageKind::notification},
        {R"({"id":true,"method":"ping"})", MessageKind::notification},
        {R"({"id":18446744073709551615,"method":"ping"})", MessageKind::notification},
        {R"({"id":1,"result":{}})", MessageKind::response},
        {R"({"id":"x","error":{"code":1,"message":"m"}})", MessageKind::response},
        {R"({"id":1,"method":5,"result":null})", MessageKind::response},
        {R"({"result":{}})", std::nullopt},
        {R"({"id":1})", std::nullopt},
        {R"({"id":1,"method":5})", std::nullopt},
        {R"([{"id":1,"method":"initialize"}])", std::nullopt},
        {R"("initialize")", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto message = parseJSON(c.text);
        ASSERT_TRUE(message);
        EXPECT_EQ(classifyMessage(*message), c.kind);
    }
}

TEST(JSONRPCCodecTest, RequestIDTexts) {
    struct Case {
        json id;
        std::optional<std::string> text;
    };
    // String ids come back unchanged, the empty string included. Whole numbers within int64 become
    // decimal text, so 4.0 gives "4" and -0.0 gives "0". 2^63, fractions, null and objects give
    // nullopt.
    const Case cases[] = {
        {"abc", "abc"},
        {"", ""},
        {7, "7"},
        {-3, "-3"},
        {json(9223372036854775807LL), "9223372036854775807"},
        {json(9223372036854775808ULL), std::nullopt},
        {4.0, "4"},
        {-0.0, "0"},
        {-9223372036854775808.0, "-9223372036854775808"},
        {9223372036854775808.0, std::nullopt},
        {4.5, std::nullopt},
        {nullptr, std::nullopt},
        {json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.dump());
        EXPECT_EQ(requestIDText(c.id), c.text);
    }
}

TEST(JSONRPCCodecTest, ParsingRefusesBrokenAndOverlyDeepJSON) {
    EXPECT_FALSE(parseJSON(""));
    EXPECT_FALSE(parseJSON("{"));
    EXPECT_FALSE(parseJSON("{\"a\":\"\xff\"}"));  // not UTF-8
    // Nesting exactly maxMessageDepth deep is accepted, and one level more is refused.
    EXPECT_TRUE(parseJSON(std::string(maxMessageDepth, '[') + std::string(maxMessageDepth, ']')));
    EXPECT_FALSE(parseJSON(std::string(maxMessageDepth + 1, '[') + std::string(maxMessageDepth + 1, ']')));
    // Brackets inside strings, escaped quotes included, are text, not nesting.
    const std::string brackets(2 * maxMessageDepth, '[');
    EXPECT_TRUE(parseJSON("{\"a\":\"" + brackets + "\"}"));
    // An escaped quote and an escaped backslash sit before the closing quote, so the depth scan
    // must follow the escapes to know where the string really ends.
    EXPECT_TRUE(parseJSON("{\"a\":\"\\\"" + brackets + "\\\\\",\"b\":[1]}"));
    // Far deeper than any stack could copy or write recursively.
    const std::string deep = "{\"id\":1,\"method\":\"m\",\"params\":" + std::string(200000, '[') +
                             std::string(200000, ']') + "}";
    // 200000 levels under "params" must be refused.
    EXPECT_FALSE(parseJSON(deep));
}

TEST(JSONRPCCodecTest, WritingNeverThrowsAndKeepsTextReadable) {
    const json value = {{"path", "a/b"}, {"name", "Caf\xc3\xa9"}, {"bad", std::string("x\xff y")}};
    std::string text;
    ASSERT_NO_THROW(text = writeJSON(value));
    // The invalid byte becomes U+FFFD (EF BF BD), keys come out sorted, and '/' stays bare.
    EXPECT_EQ(text, "{\"bad\":\"x\xef\xbf\xbd y\",\"name\":\"Caf\xc3\xa9\",\"path\":\"a/b\"}");
}

TEST(EventFrameTest, FormatsEventLines) {
    struct Case {
        std::optional<std::string> id;
        std::optional<int> retry;
        std::string data;
        std::string text;
    };
    // Each case gives the optional id, the optional retry value, the data and the expected frame.
    // An id containing CR or LF is left out entirely, since it would start a line of its own,
    // possibly a forged field. Data is split at \n, \r\n and \r, each piece goes on its own
    // "data:" line, and a blank line ends the event.
    const Case cases[] = {
        {"1_1", std::nullopt, "", "id: 1_1\ndata: \n\n"},
        {"1_2", std::nullopt, R"({"a":1})", "id: 1_2\ndata: {\"a\":1}\n\n"},
        {"_GET_stream_3", 1500, "", "id: _GET_stream_3\nretry: 1500\ndata: \n\n"},
        {std::nullopt, std::nullopt, "x", "data: x\n\n"},
        {"a\nb_4", std::nullopt, "x", "data: x\n\n"},  // unframeable id left out
        {"a\rdata: forged_5", std::nullopt, "x", "data: x\n\n"},
        {"n", std::nullopt, "one\ntwo\r\nthree\rfour", "id: n\ndata: one\ndata: two\ndata: three\ndata: four\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatEvent(c.id, c.retry, c.data), c.text);
    }
    // An id holding a zero byte is left out as well.
    EXPECT_EQ(formatEvent(std::string_view("a\0b", 3), std::nullopt, "x"), "data: x\n\n");
}

TEST(JSONRPCCodecTest, AppendsStringsExactlyAsTheWriterWritesThem) {
    std::string everyControl;
    for (char c = 0; c < 0x20; ++c) {
        everyControl += c;
    }
    struct Case {
        std::string text;
        bool isUTF8;
    };
    // The UTF-8 cases include the bounds U+FFFF and U+10FFFF and a two-byte character right after
    // sixteen ASCII bytes. Each broken case names its fault. appendJSONString must return the
    // isUTF8 verdict and write exactly what nlohmann's replace writer writes.
    const Case cases[] = {
        {"", true},
        {"plain text", true},
        {"quote \" backslash \\ slash / del \x7f", true},
        {everyControl, true},
        {"Caf\xc3\xa9 Z\xc3\xbcrich \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbf \xf4\x8f\xbf\xbf", true},
        {"sixteen ASCII by\xc3\xa9tes then more than eight", true},
        // Not UTF-8: each goes through the writer's replacement.
        {"stray \x80 continuation", false},
        {"sixteen ASCII by\x80", false},
        {"overlong \xc0\xaf", false},
        {"overlong \xe0\x80\xaf", false},
        {"surrogate \xed\xa0\x80", false},
        {"beyond U+10FFFF \xf4\x90\x80\x80", false},
        {"cut short \xe2\x82", false},
        {"lead at the end \xf0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isUTF8(c.text), c.isUTF8);
        std::string written = "prefix:";
        EXPECT_EQ(appendJSONString(written, c.text), c.isUTF8);
        EXPECT_EQ(written, "prefix:" + nlohmann::json(c.text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
}

}  // namespace
}  // namespace orvanta::platform::mcp
