#pragma once
// What a URL load is asked and answers: the shape of the transport that code
// which fetches from the network takes from its caller, so tests can put a
// transport of their own in its place.

#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/Expected.h"
#include "platform/URL.h"

namespace orvanta::platform {

// A plain GET: no header of the caller's, no cache.
struct URLRequest {
    URL url;
    // The longest silence allowed: no byte for this long fails the load.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
};

struct URLResponse {
    URL url;                        // where the answer came from, after redirects
    std::optional<int> statusCode;  // absent when the answer was not HTTP
};

struct URLLoadResult {
    std::string body;
    URLResponse response;
};

struct URLLoadError {
    std::string description;  // a sentence for people, e.g. "The request timed out."

    friend bool operator==(const URLLoadError&, const URLLoadError&) = default;
};

using URLTransport = std::function<asio::awaitable<Expected<URLLoadResult, URLLoadError>>(URLRequest)>;

}  // namespace orvanta::platform
