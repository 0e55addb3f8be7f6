#pragma once
// Request and response heads as the HTTP/1.1 codec sees them.

#include <string>
#include <utility>
#include <vector>

namespace orvanta::platform::http {

struct HTTPVersion {
    int major = 1;
    int minor = 1;
    friend bool operator==(const HTTPVersion&, const HTTPVersion&) = default;
};

// Header lines in arrival order; names keep the case they were sent with.
using HTTPHeaderList = std::vector<std::pair<std::string, std::string>>;

struct HTTPRequestHead {
    std::string method;  // as the parser names it, e.g. "POST"
    std::string target;  // the request target, query included
    HTTPVersion version;
    HTTPHeaderList headers;
};

struct HTTPResponseHead {
    int status = 200;
    HTTPVersion version;
    HTTPHeaderList headers;
};

// The standard reason phrase of a status code ("Unknown" for codes without one).
[[nodiscard]] const char* reasonPhrase(int status);

}  // namespace orvanta::platform::http
