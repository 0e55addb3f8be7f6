#pragma once
// One keep-alive HTTP/1.1 client connection with one exchange in flight at a
// time: writes a whole request and reads the whole answer (Content-Length,
// chunked or until close), so an event-stream answer is complete when the
// exchange returns.

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <llhttp.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvanta::bench {

struct HTTPAnswer {
    int status = 0;
    std::string contentType;
    std::string sessionID;  // the MCP-Session-Id header, when sent
    std::string body;       // without the transfer framing
};

class HTTPClientConnection {
public:
    // Pinned in memory: the parser points back at it.
    static asio::awaitable<std::unique_ptr<HTTPClientConnection>> connect(asio::ip::tcp::endpoint endpoint);

    HTTPClientConnection(const HTTPClientConnection&) = delete;
    HTTPClientConnection& operator=(const HTTPClientConnection&) = delete;

    // Sends `request` (head and body) and returns the whole answer; the
    // reference stays valid until the next exchange. Throws on a broken
    // connection or an answer that is not HTTP.
    asio::awaitable<std::reference_wrapper<const HTTPAnswer>> exchange(std::string_view request);

    void close();

private:
    explicit HTTPClientConnection(asio::ip::tcp::socket socket);

    static int onMessageBegin(llhttp_t* parser);
    static int onHeaderField(llhttp_t* parser, const char* at, size_t length);
    static int onHeaderValue(llhttp_t* parser, const char* at, size_t length);
    static int onHeaderValueComplete(llhttp_t* parser);
    static int onBody(llhttp_t* parser, const char* at, size_t length);
    static int onMessageComplete(llhttp_t* parser);

    asio::ip::tcp::socket socket_;
    llhttp_settings_t settings_{};
    llhttp_t parser_{};
    HTTPAnswer answer_;
    std::string field_;
    std::string value_;
    bool complete_ = false;
    std::array<char, 64 * 1024> buffer_{};
};

}  // namespace orvanta::bench
