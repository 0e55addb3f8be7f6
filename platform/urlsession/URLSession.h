#pragma once
// URL loading over libcurl, with safe defaults: https only, except plain http
// to a loopback address (127.0.0.0/8 or [::1], written as such); redirects are
// followed only to https; an answer whose body would pass the size limit fails
// instead of filling memory. Each load runs on a thread of its own and
// resumes the awaiting coroutine on its executor, so the event loop never
// waits for the network.

#include <asio/awaitable.hpp>

#include <cstddef>

#include "platform/Expected.h"
#include "platform/URLLoading.h"

namespace orvanta::platform {

struct URLSessionPolicy {
    std::size_t maximumBodyBytes = std::size_t{256} * 1024 * 1024;
    long maximumRedirects = 10;
};

class URLSession {
public:
    explicit URLSession(URLSessionPolicy policy = {}) : policy_(policy) {}

    // GET `request.url`. `request.timeout` bounds each silence: the load
    // fails with "The request timed out." when no byte arrives for that long,
    // while connecting, in the TLS handshake or in the answer; a slow steady
    // answer takes as long as it needs. Fails with a sentence for a refused
    // URL, a network or protocol failure, a time-out, a body over the limit,
    // or a cancelled await. Any status code is an answer, not a failure.
    [[nodiscard]] asio::awaitable<Expected<URLLoadResult, URLLoadError>> load(URLRequest request) const;

    // This session as the transport that fetching code takes.
    [[nodiscard]] URLTransport transport() const;

private:
    URLSessionPolicy policy_;
};

}  // namespace orvanta::platform
