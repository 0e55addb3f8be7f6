#pragma once
// A blocking HTTP/1.1 client over a plain socket, for driving the endpoint
// byte by byte. Reads time out after a generous limit, so a missing answer
// fails the test instead of hanging it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct ResponseHead {
    int status = 0;
    Headers headers;
    // The first value of a header, name compared without regard to case.
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
    [[nodiscard]] int count(std::string_view name) const;
};

struct Response {
    ResponseHead head;
    std::string body;
};

// "METHOD target HTTP/1.1", the headers, a Content-Length when there is a
// body, and the body.
[[nodiscard]] std::string requestText(std::string_view method, std::string_view target, const Headers& headers,
                                      std::optional<std::string_view> body = std::nullopt);

// The headers a well-behaved MCP client sends to 127.0.0.1:`port`.
[[nodiscard]] Headers mcpHeaders(int port, const std::optional<std::string>& sessionID = std::nullopt);

// A socket connected to 127.0.0.1:`port`, or -1 when the connection was
// refused or not accepted within a few seconds. Reads on it time out.
[[nodiscard]] int connectToLoopback(int port, std::optional<int> receiveBufferBytes = std::nullopt);

class RawHTTPClient {
public:
    // A small `receiveBufferBytes` lets a test stall the server's writes by
    // not reading; without it the system's default applies.
    explicit RawHTTPClient(int port, std::optional<int> receiveBufferBytes = std::nullopt);
    ~RawHTTPClient();
    RawHTTPClient(const RawHTTPClient&) = delete;
    RawHTTPClient& operator=(const RawHTTPClient&) = delete;

    // False when the connection was refused.
    [[nodiscard]] static bool canConnect(int port);

    void send(std::string_view bytes);
    [[nodiscard]] ResponseHead readHead();
    // The next chunk of a chunked body; nothing at its last chunk.
    [[nodiscard]] std::optional<std::string> readChunk();
    // The whole body by its framing: Content-Length, chunked, or none.
    [[nodiscard]] std::string readBody(const ResponseHead& head);
    [[nodiscard]] Response exchange(std::string_view requestBytes);
    // Everything until the peer closes.
    [[nodiscard]] std::string readToEnd();
    // One line, without its CRLF.
    [[nodiscard]] std::string readLine();
    void close();
    // Drops the connection with a reset instead of an orderly close.
    void reset();

private:
    [[nodiscard]] std::string readExactly(std::size_t count);
    bool fill();

    int socket_ = -1;
    std::string buffer_;
};

}  // namespace orvanta::testing
