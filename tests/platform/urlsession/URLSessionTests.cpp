/*
 * Exercises URLSession against local servers that share one io_context: a canned HTTP server that
 * answers fixed responses per path and records the paths it was asked for, and a TLS server whose
 * certificate signs itself. Each test runs a load to completion through the fixture's load helper,
 * then checks either the result's status and body or the exact sentence of the error. The cases
 * cover status passthrough, scheme and loopback rules, redirects, the body-size limit, malformed
 * answers, silence time-outs, certificate refusal and cancellation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <optional>
#include <vector>
#include <string>
#include <system_error>

#include "platform/urlsession/URLSession.h"
#include "tests/platform/urlsession/SelfSignedTLSServer.h"
#include "tests/support/CannedHTTPServer.h"

namespace orvanta::platform {
namespace {

using testing_support::CannedHTTPServer;
using testing_support::runUntilDone;
using ::testing::HasSubstr;

class URLSessionTests : public ::testing::Test {
protected:
    // Builds a fresh URLSession with the given policy for each call and runs its load on context_
    // until it finishes, so the canned server is served on the same loop while the client waits.
    Expected<URLLoadResult, URLLoadError> load(const std::string& text, URLSessionPolicy policy = {},
                                              std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        const auto url = URL::parse(text);
        EXPECT_TRUE(url) << text;
        return runUntilDone(context_, URLSession(policy).load(URLRequest{*url, timeout}));
    }

    asio::io_context context_;
    // Declared after context_ because it is constructed from it, and members initialize in
    // declaration order.
    CannedHTTPServer server_{context_};
};

TEST_F(URLSessionTests, AnswersCarryStatusAndBodyWhateverTheStatus) {
    server_.answer("/versions.json", CannedHTTPServer::response(200, "[1,2]"));
    const auto ok = load(server_.url("/versions.json"));
    ASSERT_TRUE(ok) << ok.error().description;
    EXPECT_EQ(ok->body, "[1,2]");
    EXPECT_EQ(ok->response.statusCode, 200);
    EXPECT_EQ(ok->response.url.absoluteString(), server_.url("/versions.json"));

    // Nothing answers this path, so the server's 404 with "not here" comes back; a non-2xx status
    // is still a successful load that carries its status and body.
    const auto missing = load(server_.url("/elsewhere"));
    ASSERT_TRUE(missing) << missing.error().description;
    EXPECT_EQ(missing->response.statusCode, 404);
    EXPECT_EQ(missing->body, "not here");
}

TEST_F(URLSessionTests, RefusesSchemesAndPlainHTTPAwayFromLoopbackWithoutConnecting) {
    const std::string port = std::to_string(server_.port());
    // "localhost" is refused like a remote host, so only a loopback address, not a name, permits
    // plain http; the ftp case points at the live server's port, so a connection attempt would
    // have reached it.
    const struct {
        std::string url;
        std::string sentence;
    } cases[] = {
        {"http://example.com/versions.json",
         "Plain http is only allowed to a loopback address; http://example.com/versions.json needs https."},
        {"http://localhost:" + port + "/versions.json",
         "Plain http is only allowed to a loopback address; http://localhost:" + port + "/versions.json needs https."},
        {"ftp://127.0.0.1:" + port + "/versions.json", "The URL scheme \"ftp\" is not supported; use https."},
        {"file://localhost/etc/passwd", "The URL scheme \"file\" is not supported; use https."},
    };
    for (const auto& c : cases) {
        const auto result = load(c.url);
        ASSERT_FALSE(result) << c.url;
        EXPECT_EQ(result.error().description, c.sentence);
    }
    // Every refusal happened before connecting, so the server saw no request at all.
    EXPECT_TRUE(server_.requestedPaths().empty());
}

TEST_F(URLSessionTests, EveryLoopbackAddressMayUsePlainHTTP) {
    for (const char* address : {"127.0.0.2", "::1"}) {
        SCOPED_TRACE(address);
        std::optional<CannedHTTPServer> other;
        try {
            other.emplace(context_, address);
        } catch (const std::system_error&) {
            continue;  // no IPv6 on this machine's loopback
        }
        other->answer("/x", CannedHTTPServer::response(200, "here"));
        const auto result = load(other->url("/x"));
        ASSERT_TRUE(result) << result.error().description;
        EXPECT_EQ(result->body, "here");
    }
}

TEST_F(URLSessionTests, FollowsNoRedirectToPlainHTTP) {
    // The redirect target is plain http on the same loopback server, which a direct load would
    // allow; a redirect must still be https.
    server_.answer("/moved", CannedHTTPServer::response(302, "", "Location: " + server_.url("/target") + "\r\n"));
    server_.answer("/target", CannedHTTPServer::response(200, "should not be fetched"));
    const auto result = load(server_.url("/moved"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().description,
              "The answer redirected to a URL that is not https; only https redirects are followed.");
    // Only the first request arrived, so the target was never fetched.
    EXPECT_EQ(server_.requestedPaths(), std::vector<std::string>{"/moved"});
}

TEST_F(URLSessionTests, BodiesOverTheLimitFailWhetherDeclaredOrNot) {
    URLSessionPolicy small;
    small.maximumBodyBytes = 1024;
    const std::string exact(1024, 'x');
    const std::string over(1025, 'x');
    server_.answer("/exact", CannedHTTPServer::response(200, exact));
    server_.answer("/declared", CannedHTTPServer::response(200, over));
    // No length: the body runs until the server closes.
    server_.answer("/undeclared", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(4096, 'x'));
    // The chunk size 400 is hex for 1024, so the two chunks total 1025 bytes, one over the limit,
    // though no single chunk exceeds it.
    server_.answer("/chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                               "400\r\n" + exact + "\r\n1\r\nx\r\n0\r\n\r\n");

    const auto fits = load(server_.url("/exact"), small);
    ASSERT_TRUE(fits) << fits.error().description;
    EXPECT_EQ(fits->body.size(), 1024U);
    // The limit applies whether the size is declared in Content-Length, reached by reading until
    // close, or reached across chunks.
    for (const char* path : {"/declared", "/undeclared", "/chunked"}) {
        const auto result = load(server_.url(path), small);
        ASSERT_FALSE(result) << path;
        EXPECT_EQ(result.error().description, "The answer is larger than 1024 bytes.") << path;
    }
}

TEST_F(URLSessionTests, AnAnswerThatIsNotHTTPFails) {
    server_.answer("/garbage", "SSH-2.0-OpenSSH_9.2\r\n\r\n");
    const auto result = load(server_.url("/garbage"));
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().description.empty());
}

// The time-out bounds each silence, never the whole load. Scaled down from
// 60 s: a byte every 5 s for 120 s passes, the time-out without a byte fails.
constexpr auto silenceAllowed = std::chrono::milliseconds(3000);
// 3000 / 12 gives 250 ms between bytes, matching 60 s / 12 = 5 s at full size.
constexpr auto trickleInterval = silenceAllowed / 12;

std::string headPromising(std::size_t bodyBytes) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bodyBytes) + "\r\nConnection: close\r\n\r\n";
}

TEST_F(URLSessionTests, ASlowSteadyAnswerPassesHoweverLongItTakes) {
    // 24 bytes at 250 ms each take about 6000 ms.
    const std::string body(24, 'x');  // twice the time-out in all
    server_.trickle("/slow", headPromising(body.size()), body, trickleInterval);
    const auto result = load(server_.url("/slow"), {}, silenceAllowed);
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(result->body, body);
}

TEST_F(URLSessionTests, SilenceForTheWholeTimeOutFailsWhereverItFalls) {
    server_.holdOpen("/silent");  // no head at all
    server_.trickle("/stalled", headPromising(10), "abc", trickleInterval, true);  // a head, a little, then nothing
    for (const char* path : {"/silent", "/stalled"}) {
        // A 1000 ms time-out spans four trickle intervals, so a steady trickle would not trip it
        // and only the stall does; the stalled answer sends three of its ten promised bytes.
        const auto result = load(server_.url(path), {}, silenceAllowed / 3);
        ASSERT_FALSE(result) << path;
        EXPECT_EQ(result.error().description, "The request timed out.") << path;
    }
}

TEST_F(URLSessionTests, AServerWhoseCertificateSignsItselfIsRefused) {
    testing_support::SelfSignedTLSServer server;
    const auto result = load("https://127.0.0.1:" + std::to_string(server.port()) + "/versions.json");
    ASSERT_FALSE(result) << result->body;
    EXPECT_THAT(result.error().description, HasSubstr("certificate"));
    // Zero completed handshakes shows the client rejected the certificate during the handshake
    // rather than after it.
    EXPECT_EQ(server.completedHandshakes(), 0);
}

TEST_F(URLSessionTests, CancellingTheAwaitStopsTheTransfer) {
    server_.holdOpen("/silent");
    const URLRequest request{*URL::parse(server_.url("/silent"))};
    std::optional<Expected<URLLoadResult, URLLoadError>> result;
    // The coroutine stores whatever load returns, so an empty result afterwards means the
    // coroutine never completed normally.
    auto awaitLoad = [&]() -> asio::awaitable<void> { result.emplace(co_await URLSession().load(request)); };
    asio::cancellation_signal cancel;
    asio::co_spawn(context_, std::move(awaitLoad),
                   asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr) { context_.stop(); }));
    asio::steady_timer timer(context_, std::chrono::milliseconds(50));
    // After 50 ms on the held-open path, terminal cancellation is emitted through the slot bound
    // to the spawned coroutine.
    timer.async_wait([&](asio::error_code) { cancel.emit(asio::cancellation_type::terminal); });
    context_.run();
    ASSERT_TRUE(result);
    // Cancellation must come back as an error value from load, not as an exception or a dropped
    // await.
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().description, "The request was cancelled.");
}

}  // namespace
}  // namespace orvanta::platform
