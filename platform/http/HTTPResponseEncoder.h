#pragma once
// The response side of the HTTP/1.1 codec: validates a response head, frames
// it for the request it answers, and encodes its body parts and end. One
// response at a time; no I/O.

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/Expected.h"
#include "platform/http/HTTPMessage.h"

namespace orvanta::platform::http {

// What the request tells about its response.
struct HTTPRequestTraits {
    HTTPVersion version;
    bool isHead = false;  // method HEAD: the response carries no body
};

// Answers to requests the codec refuses; the connection closes after them.
inline constexpr std::string_view badRequestResponse =
    "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
inline constexpr std::string_view payloadTooLargeResponse =
    "HTTP/1.1 413 Payload Too Large\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";

class HTTPResponseEncoder {
public:
    // Each part is appended to `out`, the connection's send buffer, so that a
    // response is framed where it is sent from; a refused part appends nothing.
    //
    // The head's bytes with automatic framing: "Content-Length" drops any
    // "transfer-encoding"; without it an HTTP/1.1 request gets chunked coding
    // and an HTTP/1.0 one neither header (the body then ends with the
    // connection); HEAD and 1xx/204/304 lose both and send no body.
    // An invalid head (status, a name that is no token, a value with CR, LF
    // or NUL, a malformed "Content-Length") gives invalid_argument.
    [[nodiscard]] Expected<void, std::error_code> head(const HTTPResponseHead& head, HTTPRequestTraits request,
                                                       std::string& out);
    // One body part: a chunk in chunked coding; nothing for an empty part,
    // since an empty chunk would end the body, or for a response without body.
    // Bytes beyond "Content-Length" are refused with message_size.
    [[nodiscard]] Expected<void, std::error_code> body(std::string_view bytes, std::string& out);
    // The end: the last chunk in chunked coding, otherwise nothing.
    // Parts out of order give operation_not_permitted. After any failure the
    // response is lost: every later call fails with the same error.
    [[nodiscard]] Expected<void, std::error_code> end(std::string& out);

    // Between a head and its end.
    [[nodiscard]] bool inProgress() const { return state_ == State::streaming; }
    // The connection must close after the response: its body ends with the
    // connection, it says "Connection: close", or it fell short of its length.
    [[nodiscard]] bool closesConnection() const { return closesConnection_; }

private:
    enum class State { idle, streaming, failed };
    enum class Framing { none, contentLength, chunked, untilClose };

    Expected<void, std::error_code> fail(std::errc code);

    State state_ = State::idle;
    Framing framing_ = Framing::none;
    std::uint64_t declaredLength_ = 0;
    std::uint64_t sentLength_ = 0;
    bool closesConnection_ = false;
    std::error_code error_;
};

// RFC 7230 token: the characters a header name may have.
[[nodiscard]] bool isHeaderToken(std::string_view name);
// A header value may hold anything but CR, LF and NUL.
[[nodiscard]] bool isHeaderValue(std::string_view value);

}  // namespace orvanta::platform::http
