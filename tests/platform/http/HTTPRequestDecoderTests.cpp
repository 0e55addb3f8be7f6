/*
 * Tests the incremental request decoder. Bytes go to decode together with a sink, which receives
 * each request's head, its body pieces and its end. Each decode call returns how many bytes it
 * consumed and whether a request ended. The feed helper plays the connection's part: it keeps the
 * unconsumed bytes, erases what was consumed, and calls resume after every ended request, reading
 * keepAlive just before. The tests check that the parts do not depend on how the bytes are cut,
 * that the decoder pauses between requests, how keep-alive is decided, and which limits and
 * malformed inputs give badRequest or payloadTooLarge, after which the decoder stays failed.
 */
#include "platform/http/HTTPRequestDecoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvanta::platform::http {
namespace {

// Records what the decoder hands on, one entry per request.
struct RecordedRequest {
    HTTPRequestHead head;
    // Every onBody piece for this request, joined; empty when no body arrived.
    std::string body;
    // Set only by onEnd, so a request cut off before its end keeps false.
    bool ended = false;
};

// Opens a new entry on each head and sends body pieces and the end to the newest entry.
class RecordingSink final : public HTTPRequestSink {
public:
    void onHead(HTTPRequestHead head) override { requests.push_back({std::move(head), {}, false}); }
    void onBody(std::string_view bytes) override {
        // An ASSERT in a void function only returns from it, so a body piece arriving before any
        // head is recorded as a failure and dropped.
        ASSERT_FALSE(requests.empty());
        requests.back().body.append(bytes);
    }
    void onEnd() override {
        ASSERT_FALSE(requests.empty());
        requests.back().ended = true;
    }
    std::vector<RecordedRequest> requests;
};

// What feed saw: the recorded requests, the error that stopped feeding if any, and keepAlive as
// read after the last ended request (false when none ended).
struct FeedResult {
    std::vector<RecordedRequest> requests;
    std::optional<HTTPRequestError> error;
    bool keepAlive = false;
};

// Feeds `bytes` in pieces of `step` bytes (0: all at once), resuming after
// every request's end as the connection would once the response has ended.
FeedResult feed(std::string_view bytes, std::size_t step = 0, HTTPServerSettings limits = {}) {
    HTTPRequestDecoder decoder(limits);
    RecordingSink sink;
    FeedResult result;
    // Bytes decode has not consumed yet; each new piece is appended behind them, as in a
    // connection's read buffer.
    std::string buffered;
    std::size_t offset = 0;
    while (offset < bytes.size() || !buffered.empty()) {
        if (offset < bytes.size()) {
            // With step 0 the first piece is the whole input; 10 bytes at step 3 arrive as 3, 3, 3
            // and 1.
            const std::size_t size = step == 0 ? bytes.size() : std::min(step, bytes.size() - offset);
            buffered.append(bytes.substr(offset, size));
            offset += size;
        }
        // Decodes the same buffer again and again, because each call stops at a request's end and
        // the next request may already be buffered.
        for (;;) {
            const auto progress = decoder.decode(buffered, sink);
            if (!progress) {
                // The requests recorded before the error are returned with it, so tests can check
                // what reached the sink.
                result.error = progress.error();
                result.requests = sink.requests;
                return result;
            }
            buffered.erase(0, progress->consumed);
            // No ended request means decode needs more bytes, so leave the loop to append the next
            // piece.
            if (!progress->requestEnded) {
                break;
            }
            // Read before resume, for the request that just ended; with several requests only the
            // last value is kept.
            result.keepAlive = decoder.keepAlive();
            decoder.resume();
            if (buffered.empty()) {
                break;
            }
        }
        // Once all input is given, leftover bytes cannot grow, and the outer condition would still
        // hold; without this break the loop would never stop.
        if (offset >= bytes.size() && !buffered.empty()) {
            break;  // an incomplete request at the end of the input
        }
    }
    result.requests = sink.requests;
    return result;
}

// Header names keep their case and order, and accept and Accept stay two separate entries.
TEST(HTTPRequestDecoder, HandsOnHeadBodyAndEnd) {
    const auto result = feed(
        "POST /mcp?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Mixed-Case: A\r\naccept: b\r\nAccept: c\r\n"
        "Content-Length: 5\r\n\r\nhello");
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.requests.size(), 1u);
    const auto& request = result.requests[0];
    EXPECT_EQ(request.head.method, "POST");
    EXPECT_EQ(request.head.target, "/mcp?x=1");
    EXPECT_EQ(request.head.version, (HTTPVersion{1, 1}));
    const HTTPHeaderList expected{{"Host", "127.0.0.1"}, {"X-Mixed-Case", "A"}, {"accept", "b"},
                                  {"Accept", "c"}, {"Content-Length", "5"}};
    EXPECT_EQ(request.head.headers, expected);
    EXPECT_EQ(request.body, "hello");
    EXPECT_TRUE(request.ended);
    // HTTP/1.1 with no Connection header keeps the connection.
    EXPECT_TRUE(result.keepAlive);
}

TEST(HTTPRequestDecoder, EmptyHeaderValuesStaySeparateLines) {
    // Step 1 feeds byte by byte. A missing value, a value of one space, and a value with no space
    // after the colon all decode, with the space dropped.
    const auto result = feed("GET / HTTP/1.1\r\na:\r\nb: \r\nc:1\r\n\r\n", 1);
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.requests.size(), 1u);
    const HTTPHeaderList expected{{"a", ""}, {"b", ""}, {"c", "1"}};
    EXPECT_EQ(result.requests[0].head.headers, expected);
}

// However the bytes are cut, by reads of any size, the parts are the same.
TEST(HTTPRequestDecoder, PartsDoNotDependOnHowBytesArrive) {
    // These cover a Content-Length body, a chunked body with a trailer, and two pipelined
    // requests, the first on HTTP/1.0.
    const std::string requests[] = {
        "POST /a HTTP/1.1\r\nX-Long-Name: some value here\r\nContent-Length: 11\r\n\r\nhello world",
        "POST /b HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n",
        "GET /c HTTP/1.0\r\nA: 1\r\n\r\nGET /d HTTP/1.1\r\nB: 2\r\n\r\n",
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request);
        const auto whole = feed(request);
        ASSERT_FALSE(whole.error);
        ASSERT_FALSE(whole.requests.empty());
        // Every piece size from 1 up to the whole request is tried; step 1 alone puts a cut
        // between every pair of bytes, including inside CRLFs and chunk sizes.
        for (std::size_t step = 1; step <= request.size(); ++step) {
            SCOPED_TRACE(step);
            const auto pieces = feed(request, step);
            ASSERT_FALSE(pieces.error);
            ASSERT_EQ(pieces.requests.size(), whole.requests.size());
            for (std::size_t i = 0; i < whole.requests.size(); ++i) {
                EXPECT_EQ(pieces.requests[i].head.method, whole.requests[i].head.method);
                EXPECT_EQ(pieces.requests[i].head.target, whole.requests[i].head.target);
                EXPECT_EQ(pieces.requests[i].head.headers, whole.requests[i].head.headers);
                EXPECT_EQ(pieces.requests[i].body, whole.requests[i].body);
                EXPECT_TRUE(pieces.requests[i].ended);
            }
        }
    }
    // The 5-byte and 6-byte chunks join into the 11-byte body, and the chunk size lines are not
    // part of it.
    EXPECT_EQ(feed(requests[1]).requests[0].body, "hello world");
    EXPECT_EQ(feed(requests[1]).requests[0].head.headers.size(), 1u);  // the trailer is not a header
}

TEST(HTTPRequestDecoder, PausesAfterEachRequestUntilResumed) {
    const std::string first = "POST /1 HTTP/1.1\r\nContent-Length: 2\r\n\r\nab";
    const std::string second = "GET /2 HTTP/1.1\r\n\r\n";
    const std::string bytes = first + second;
    HTTPRequestDecoder decoder({});
    RecordingSink sink;

    // The second request is in the same buffer, yet decode stops right after the first one's end.
    auto progress = decoder.decode(bytes, sink);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->consumed, first.size());
    EXPECT_TRUE(progress->requestEnded);
    ASSERT_EQ(sink.requests.size(), 1u);

    // Until resumed, nothing more is parsed.
    const std::string rest = bytes.substr(progress->consumed);
    progress = decoder.decode(rest, sink);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->consumed, 0u);
    EXPECT_EQ(sink.requests.size(), 1u);

    // Only resume lets the decoder go on to the bytes that were handed back.
    decoder.resume();
    progress = decoder.decode(rest, sink);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->consumed, second.size());
    EXPECT_TRUE(progress->requestEnded);
    ASSERT_EQ(sink.requests.size(), 2u);
    EXPECT_EQ(sink.requests[1].head.target, "/2");
    EXPECT_TRUE(sink.requests[1].ended);
}

// HTTP/1.1 keeps the connection unless Connection says close; HTTP/1.0 closes it unless Connection
// says keep-alive.
TEST(HTTPRequestDecoder, KeepAliveFollowsVersionAndConnection) {
    const struct {
        const char* request;
        bool keepAlive;
    } cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto result = feed(c.request);
        ASSERT_FALSE(result.error);
        ASSERT_EQ(result.requests.size(), 1u);
        EXPECT_EQ(result.keepAlive, c.keepAlive);
    }
}

// No protocol upgrades: a request asking for one is an ordinary request and
// the bytes after it are the next request.
TEST(HTTPRequestDecoder, UpgradeRequestsAreOrdinaryRequests) {
    const auto result = feed(
        "GET /ws HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n\r\n"
        "CONNECT example.com:443 HTTP/1.1\r\nHost: example.com:443\r\n\r\n"
        "GET /after HTTP/1.1\r\n\r\n");
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.requests.size(), 3u);
    // CONNECT with an authority as its target is handed on like any other method.
    EXPECT_EQ(result.requests[1].head.method, "CONNECT");
    EXPECT_EQ(result.requests[2].head.target, "/after");
}

// Small limits keep the boundaries readable: a header line of 24 bytes (name
// and value), 40 header bytes in all, 3 lines, a body of 8 bytes.
struct LimitCase {
    const char* name;
    std::string request;
    // nullopt when the request must decode and end under these limits.
    std::optional<HTTPRequestError> error;
};

// The parameter is the feed step: 0 feeds whole, 1 feeds byte by byte.
class HTTPRequestDecoderLimits : public ::testing::TestWithParam<std::size_t> {
protected:
    static HTTPServerSettings limits() {
        HTTPServerSettings settings;
        settings.maxHeaderFieldBytes = 24;
        settings.maxHeaderTotalBytes = 40;
        settings.maxHeaderFields = 3;
        settings.maxBodyBytes = 8;
        return settings;
    }
};

TEST_P(HTTPRequestDecoderLimits, RefusesWhatIsBeyondALimit) {
    const std::string lineAtLimit = "Name1234:" + std::string(16, 'v');  // 8 + 16 bytes
    // One value byte more gives 8 + 17 = 25 bytes of name and value, one past maxHeaderFieldBytes.
    const std::string lineOverLimit = "Name1234:" + std::string(17, 'v');
    const std::string b16(16, 'b');
    // Totals use name plus value: AAAA plus 16 bytes and CCCC plus 16 bytes is 20 + 20 = 40,
    // exactly maxHeaderTotalBytes, and one more b makes 41. Three empty lines meet maxHeaderFields
    // and a fourth exceeds it. A body of 8 bytes passes and 9 gives payloadTooLarge, whether
    // declared by Content-Length or summed over chunks (4 + 4 passes, 4 + 5 does not). The other
    // faults give badRequest.
    const LimitCase cases[] = {
        {"line at the limit", "GET / HTTP/1.1\r\n" + lineAtLimit + "\r\n\r\n", std::nullopt},
        {"line over the limit", "GET / HTTP/1.1\r\n" + lineOverLimit + "\r\n\r\n", HTTPRequestError::badRequest},
        {"total at the limit", "GET / HTTP/1.1\r\nAAAA:" + b16 + "\r\nCCCC:" + b16 + "\r\n\r\n", std::nullopt},
        {"total over the limit", "GET / HTTP/1.1\r\nAAAA:" + b16 + "\r\nCCCC:" + b16 + "b\r\n\r\n",
         HTTPRequestError::badRequest},
        {"lines at the limit", "GET / HTTP/1.1\r\na:\r\nb:\r\nc:\r\n\r\n", std::nullopt},
        {"lines over the limit", "GET / HTTP/1.1\r\na:\r\nb:\r\nc:\r\nd:\r\n\r\n", HTTPRequestError::badRequest},
        {"target over the limit", "GET /" + std::string(24, 'x') + " HTTP/1.1\r\n\r\n", HTTPRequestError::badRequest},
        {"body at the limit", "POST / HTTP/1.1\r\nContent-Length: 8\r\n\r\n12345678", std::nullopt},
        {"body over the limit", "POST / HTTP/1.1\r\nContent-Length: 9\r\n\r\n123456789",
         HTTPRequestError::payloadTooLarge},
        {"chunked body at the limit", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n1234\r\n4\r\n5678\r\n0\r\n\r\n",
         std::nullopt},
        {"chunked body over the limit",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n1234\r\n5\r\n56789\r\n0\r\n\r\n",
         HTTPRequestError::payloadTooLarge},
        {"garbage request line", "HELLO\r\n\r\n", HTTPRequestError::badRequest},
        {"invalid header token", "GET / HTTP/1.1\r\nX(y): 1\r\n\r\n", HTTPRequestError::badRequest},
        {"length and chunked together", "POST / HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n",
         HTTPRequestError::badRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = feed(c.request, GetParam(), limits());
        EXPECT_EQ(result.error, c.error);
        // Only the accepted cases must produce exactly one ended request.
        if (!c.error) {
            ASSERT_EQ(result.requests.size(), 1u);
            EXPECT_TRUE(result.requests[0].ended);
        }
    }
}

// Whole, and byte by byte: the limits hold across reads.
INSTANTIATE_TEST_SUITE_P(Feeding, HTTPRequestDecoderLimits, ::testing::Values(0u, 1u));

// The error comes from the declared Content-Length alone, with no body bytes sent.
TEST(HTTPRequestDecoder, DeclaredOversizedBodyNeverReachesTheHandler) {
    HTTPServerSettings limits;
    limits.maxBodyBytes = 8;
    const auto result = feed("POST / HTTP/1.1\r\nContent-Length: 9\r\n\r\n", 0, limits);
    EXPECT_EQ(result.error, HTTPRequestError::payloadTooLarge);
    // The head is never handed on, so a handler never sees a request it cannot finish.
    EXPECT_TRUE(result.requests.empty());
}

TEST(HTTPRequestDecoder, StaysFailedAfterAnError) {
    HTTPRequestDecoder decoder({});
    RecordingSink sink;
    // Neither the request line nor the header block is valid HTTP, so the first call already
    // fails.
    EXPECT_FALSE(decoder.decode("NOT HTTP\r\n\r\n", sink));
    const auto again = decoder.decode("GET / HTTP/1.1\r\n\r\n", sink);
    // Once failed, even a valid request is refused with badRequest and nothing reaches the sink.
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), HTTPRequestError::badRequest);
    EXPECT_TRUE(sink.requests.empty());
}

}  // namespace
}  // namespace orvanta::platform::http
