#pragma once
// Limits and socket settings of the HTTP/1.1 server codec.

#include <cstddef>

namespace orvanta::platform::http {

struct HTTPServerSettings {
    int backlog = 256;
    std::size_t maxHeaderFieldBytes = 81920;  // one header line (name and value); also the request target
    std::size_t maxHeaderTotalBytes = 81920;  // all header lines together
    std::size_t maxHeaderFields = 65534;
    // Larger bodies are refused with 413 and the connection is closed.
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
};

}  // namespace orvanta::platform::http
