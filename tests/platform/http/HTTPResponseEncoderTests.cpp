/*
 * Tests the response encoder, which appends a response's head, body parts and end to a send
 * buffer. It chooses the framing from the head and the request's traits: a Content-Length, chunked
 * transfer encoding, or neither, with the body then ending when the connection closes. The
 * appended helper runs one part against a buffer that already holds "queued". It returns only what
 * the part added and checks that a refused part leaves the buffer unchanged. The tests cover
 * framing by version, method and status, chunk sizes, keeping to a declared length, refusing
 * invalid heads and out-of-order parts, and reason phrases.
 */
#include "platform/http/HTTPResponseEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orvanta::platform::http {
namespace {

// A request's traits are its version and whether it was a HEAD request; head11 is the HEAD case.
constexpr HTTPRequestTraits http11{{1, 1}, false};
constexpr HTTPRequestTraits http10{{1, 0}, false};
constexpr HTTPRequestTraits head11{{1, 1}, true};

std::error_code errc(std::errc code) { return std::make_error_code(code); }

// The bytes one part appends to the send buffer, or its error; a refused part
// must append nothing.
Expected<std::string, std::error_code> appended(const auto& part) {
    // The six-byte prefix stands for earlier output; a part may only append behind it.
    std::string out = "queued";
    const Expected<void, std::error_code> outcome = part(out);
    if (!outcome) {
        EXPECT_EQ(out, "queued");
        return unexpected(outcome.error());
    }
    EXPECT_EQ(out.substr(0, 6), "queued");
    // Strips the six-byte prefix, leaving only the part's own bytes.
    return out.substr(6);
}

Expected<std::string, std::error_code> head(HTTPResponseEncoder& encoder, const HTTPResponseHead& response,
                                            HTTPRequestTraits request) {
    return appended([&](std::string& out) { return encoder.head(response, request, out); });
}

Expected<std::string, std::error_code> body(HTTPResponseEncoder& encoder, std::string_view bytes) {
    return appended([&](std::string& out) { return encoder.body(bytes, out); });
}

Expected<std::string, std::error_code> end(HTTPResponseEncoder& encoder) {
    return appended([&](std::string& out) { return encoder.end(out); });
}

struct FramingCase {
    const char* name;
    HTTPResponseHead head;
    HTTPRequestTraits request;
    std::string bytes;
    // Whether the encoder reports, after the end, that the connection must close.
    bool closes;
};

TEST(HTTPResponseEncoder, FramesTheHeadForItsRequest) {
    // A Content-Length wins and any Transfer-Encoding is dropped. With no length, HTTP/1.1 gets a
    // lowercase chunked header added, while HTTP/1.0 gets neither header and closes. HEAD, 204,
    // 304 and 1xx responses carry neither header. A 202 is not exempt from chunking. A close
    // anywhere in a Connection list, in any case, closes the connection.
    const FramingCase cases[] = {
        {"length drops transfer-encoding",
         {200, {1, 1}, {{"Content-Type", "application/json"}, {"Transfer-Encoding", "chunked"}, {"Content-Length", "0"}}},
         http11,
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 0\r\n\r\n",
         false},
        {"no length on HTTP/1.1 is chunked",
         {200, {1, 1}, {{"Content-Type", "text/event-stream"}}},
         http11,
         "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\ntransfer-encoding: chunked\r\n\r\n",
         false},
        {"no length on HTTP/1.0 ends with the connection",
         {200, {1, 0}, {{"transfer-encoding", "chunked"}}},
         http10,
         "HTTP/1.0 200 OK\r\n\r\n",
         true},
        {"length on HTTP/1.0 keeps the connection",
         {404, {1, 0}, {{"Content-Length", "0"}}},
         http10,
         "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n",
         false},
        {"HEAD has neither", {200, {1, 1}, {{"Content-Length", "10"}}}, head11, "HTTP/1.1 200 OK\r\n\r\n", false},
        {"204 has neither", {204, {1, 1}, {{"Content-Length", "0"}}}, http11, "HTTP/1.1 204 No Content\r\n\r\n", false},
        {"304 has neither", {304, {1, 1}, {}}, http11, "HTTP/1.1 304 Not Modified\r\n\r\n", false},
        {"1xx has neither", {100, {1, 1}, {}}, http11, "HTTP/1.1 100 Continue\r\n\r\n", false},
        {"202 without body is chunked", {202, {1, 1}, {{"MCP-Session-Id", "A"}}}, http11,
         "HTTP/1.1 202 Accepted\r\nMCP-Session-Id: A\r\ntransfer-encoding: chunked\r\n\r\n", false},
        {"Connection: close closes", {421, {1, 1}, {{"Connection", "keep-alive, Close"}, {"content-length", "0"}}},
         http11, "HTTP/1.1 421 Misdirected Request\r\nConnection: keep-alive, Close\r\ncontent-length: 0\r\n\r\n", true},
        {"unknown status", {599, {1, 1}, {{"Content-Length", "0"}}}, http11,
         "HTTP/1.1 599 Unknown\r\nContent-Length: 0\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPResponseEncoder encoder;
        const auto bytes = head(encoder, c.head, c.request);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, c.bytes);
        // The response stays in progress after its head until end is called.
        EXPECT_TRUE(encoder.inProgress());
        ASSERT_TRUE(end(encoder));
        EXPECT_EQ(encoder.closesConnection(), c.closes);
    }
}

TEST(HTTPResponseEncoder, ChunksBodyPartsAndEndsWithTheLastChunk) {
    HTTPResponseEncoder encoder;
    ASSERT_TRUE(head(encoder, {200, {1, 1}, {}}, http11));
    EXPECT_EQ(body(encoder, "hello").value(), "5\r\nhello\r\n");
    EXPECT_EQ(body(encoder, "").value(), "");  // an empty chunk would end the body
    // Chunk sizes are hexadecimal: 26 bytes is written as 1a.
    EXPECT_EQ(body(encoder, std::string(26, 'z')).value(), "1a\r\n" + std::string(26, 'z') + "\r\n");
    // The last chunk has size 0 and is followed by an empty trailer section.
    EXPECT_EQ(end(encoder).value(), "0\r\n\r\n");
    EXPECT_FALSE(encoder.inProgress());

    // The next response on the connection starts afresh.
    ASSERT_TRUE(head(encoder, {200, {1, 1}, {{"Content-Length", "3"}}}, http11));
    EXPECT_EQ(body(encoder, "abc").value(), "abc");
    // Under Content-Length framing the end adds nothing.
    EXPECT_EQ(end(encoder).value(), "");
    EXPECT_FALSE(encoder.closesConnection());
}

TEST(HTTPResponseEncoder, ResponsesWithoutBodyDropTheirParts) {
    HTTPResponseEncoder encoder;
    // A HEAD response keeps none of its headers' framing, and its body and end add no bytes.
    ASSERT_TRUE(head(encoder, {200, {1, 1}, {{"Content-Length", "5"}}}, head11));
    EXPECT_EQ(body(encoder, "hello").value(), "");
    EXPECT_EQ(end(encoder).value(), "");
}

TEST(HTTPResponseEncoder, RefusesInvalidHeadsAndWritesNothing) {
    const struct {
        const char* name;
        HTTPResponseHead head;
    } cases[] = {
        {"CR LF in a name", {200, {1, 1}, {{"Bad\r\nName", "x"}}}},
        {"empty name", {200, {1, 1}, {{"", "x"}}}},
        {"space in a name", {200, {1, 1}, {{"Bad Name", "x"}}}},
        {"colon in a name", {200, {1, 1}, {{"Bad:", "x"}}}},
        {"CR in a value", {200, {1, 1}, {{"X", "a\rb"}}}},
        {"LF in a value", {200, {1, 1}, {{"X", "a\nInjected: 1"}}}},
        {"NUL in a value", {200, {1, 1}, {{"X", std::string("a\0b", 3)}}}},
        {"malformed length", {200, {1, 1}, {{"Content-Length", "12abc"}}}},
        {"conflicting lengths", {200, {1, 1}, {{"Content-Length", "1"}, {"Content-Length", "2"}}}},
        {"status below 100", {99, {1, 1}, {}}},
        {"status above 999", {1000, {1, 1}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPResponseEncoder encoder;
        const auto bytes = head(encoder, c.head, http11);
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error(), errc(std::errc::invalid_argument));
        // A refused head leaves no response in progress.
        EXPECT_FALSE(encoder.inProgress());
        // The response is lost: its later parts fail the same way.
        EXPECT_EQ(body(encoder, "x").error(), errc(std::errc::invalid_argument));
        EXPECT_EQ(end(encoder).error(), errc(std::errc::invalid_argument));
    }
}

TEST(HTTPResponseEncoder, AcceptsEveryTokenCharacter) {
    HTTPResponseEncoder encoder;
    // Every non-alphanumeric token character, plus both ends of each digit and letter range.
    const std::string name = "!#$%&'*+-.^_`|~09AZaz";
    EXPECT_TRUE(isHeaderToken(name));
    // A tab, DEL and high bytes in a value are accepted, unlike the CR, LF and NUL refused
    // earlier.
    EXPECT_TRUE(head(encoder, {200, {1, 1}, {{name, "\tany text, even \x7f or \xc3\xa9 "}}}, http11));
}

TEST(HTTPResponseEncoder, KeepsToTheDeclaredLength) {
    HTTPResponseEncoder overrun;
    ASSERT_TRUE(head(overrun, {200, {1, 1}, {{"Content-Length", "4"}}}, http11));
    EXPECT_EQ(body(overrun, "abc").value(), "abc");
    // Bytes past the length would be read as the start of another response.
    EXPECT_EQ(body(overrun, "de").error(), errc(std::errc::message_size));
    // After an overrun the end fails too, with the same error.
    EXPECT_EQ(end(overrun).error(), errc(std::errc::message_size));

    HTTPResponseEncoder shortfall;
    ASSERT_TRUE(head(shortfall, {200, {1, 1}, {{"Content-Length", "4"}}}, http11));
    EXPECT_EQ(body(shortfall, "abc").value(), "abc");
    // Ending with one of the 4 declared bytes missing succeeds, but it marks the connection to
    // close.
    ASSERT_TRUE(end(shortfall));
    EXPECT_TRUE(shortfall.closesConnection());  // the client would wait for the missing byte
}

TEST(HTTPResponseEncoder, RefusesPartsOutOfOrder) {
    HTTPResponseEncoder encoder;
    // A body before any head is out of order.
    EXPECT_EQ(body(encoder, "x").error(), errc(std::errc::operation_not_permitted));
    HTTPResponseEncoder twice;
    ASSERT_TRUE(head(twice, {200, {1, 1}, {}}, http11));
    // A second head before the first response has ended is refused.
    EXPECT_EQ(head(twice, {200, {1, 1}, {}}, http11).error(), errc(std::errc::operation_not_permitted));
}

TEST(HTTPMessage, ReasonPhrases) {
    const struct {
        int status;
        const char* phrase;
    } cases[] = {{200, "OK"},          {202, "Accepted"},           {400, "Bad Request"},
                 {404, "Not Found"},   {405, "Method Not Allowed"}, {406, "Not Acceptable"},
                 {409, "Conflict"},    {413, "Payload Too Large"},  {415, "Unsupported Media Type"},
                 {421, "Misdirected Request"}, {500, "Internal Server Error"}, {299, "Unknown"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(reasonPhrase(c.status), c.phrase) << c.status;
    }
}

}  // namespace
}  // namespace orvanta::platform::http
