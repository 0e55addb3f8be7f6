#pragma once
// Limits, read deadlines and socket settings of the HTTP/1.1 server.

#include <chrono>
#include <cstddef>

namespace orvanta::platform::http {

struct HTTPServerSettings {
    int backlog = 256;
    std::size_t maxHeaderFieldBytes = 81920;  // one header line (name and value); also the request target
    std::size_t maxHeaderTotalBytes = 81920;  // all header lines together
    std::size_t maxHeaderFields = 65534;
    // Larger bodies are refused with 413 and the connection is closed.
    std::size_t maxBodyBytes = 4 * 1024 * 1024;

    // Read deadlines, so that a peer that went away or stalls cannot hold a
    // connection for ever. A connection past one is closed without a word.
    // idle: no request under way and nothing being written, counted from the
    // end of the last response (or from the accept);
    std::chrono::nanoseconds idleTimeout = std::chrono::seconds(75);
    // head: a request head still incomplete this long after its first byte;
    std::chrono::nanoseconds headTimeout = std::chrono::seconds(60);
    // body: this long without a new byte of a request body.
    std::chrono::nanoseconds bodyTimeout = std::chrono::seconds(60);
    // A request the handler holds, and a response being written (an open
    // event stream among them), have no deadline.
};

}  // namespace orvanta::platform::http
