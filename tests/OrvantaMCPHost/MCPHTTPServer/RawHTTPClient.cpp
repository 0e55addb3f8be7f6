/*
 * Implements a blocking HTTP/1.1 test client over a loopback TCP socket, plus helpers that build
 * request bytes and MCP request headers. connectToLoopback opens the socket with a receive
 * timeout, and RawHTTPClient owns the resulting descriptor. Received bytes collect in buffer_:
 * fill appends to it, and readLine and readExactly consume from its front. readHead, readChunk and
 * readBody parse on top of those two readers, so any bytes received past one response stay
 * buffered for the next read on the same connection. exchange sends one request and then reads the
 * head and the body that the head frames.
 */
#include "RawHTTPClient.h"


#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/ASCIIText.h"

namespace orvanta::testing {

namespace {

using platform::equalsIgnoringASCIICase;

}  // namespace

int connectToLoopback(int port, std::optional<int> receiveBufferBytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        throw std::runtime_error("socket() failed");
    }
    // With SO_RCVTIMEO set, a recv that waits 20 seconds fails with EAGAIN, and fill turns that
    // into an exception.
    timeval timeout{20, 0};  // a safety net only: answers come at once
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (receiveBufferBytes) {
        // Before connecting, so the window offered to the server is small from the start.
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &*receiveBufferBytes, sizeof *receiveBufferBytes);
    }
    // A server that stopped accepting leaves the handshake waiting: give up
    // after a few seconds, then let writes block as long as they need.
    timeval connectTimeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &connectTimeout, sizeof connectTimeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is cast to 16 bits, so values outside 0..65535 wrap.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure, including a connect cut short by the 5-second send timeout, the descriptor is
    // closed and -1 is returned instead of throwing, which canConnect relies on.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // A zero timeval disables the send timeout, so a later send may block while the server is not
    // reading.
    timeval noTimeout{0, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &noTimeout, sizeof noTimeout);
    return fd;
}

// Linear scan where the first match wins; later duplicates show up only through count.
std::optional<std::string> ResponseHead::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringASCIICase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

int ResponseHead::count(std::string_view name) const {
    // Counts every header with that name regardless of case, so two "Set-Cookie" lines give 2.
    return static_cast<int>(std::ranges::count_if(headers, [&](const auto& h) { return equalsIgnoringASCIICase(h.first, name); }));
}

Headers mcpHeaders(int port, const std::optional<std::string>& sessionID) {
    Headers headers{{"Host", "127.0.0.1:" + std::to_string(port)},
                    {"Accept", "application/json, text/event-stream"},
                    {"Content-Type", "application/json"}};
    if (sessionID) {
        headers.emplace_back("MCP-Session-Id", *sessionID);
    }
    return headers;
}

std::string requestText(std::string_view method, std::string_view target, const Headers& headers,
                        std::optional<std::string_view> body) {
    std::string text;
    text.append(method).append(" ").append(target).append(" HTTP/1.1\r\n");
    for (const auto& [name, value] : headers) {
        text.append(name).append(": ").append(value).append("\r\n");
    }
    // Content-Length is added after the caller's headers. An empty body still yields
    // "Content-Length: 0", while nullopt omits the header.
    if (body) {
        text.append("Content-Length: ").append(std::to_string(body->size())).append("\r\n");
    }
    text.append("\r\n");
    if (body) {
        text.append(*body);
    }
    return text;
}

RawHTTPClient::RawHTTPClient(int port, std::optional<int> receiveBufferBytes)
    : socket_(connectToLoopback(port, receiveBufferBytes)) {
    // A refused connection comes back as -1, but a failed socket() already threw inside
    // connectToLoopback.
    if (socket_ < 0) {
        throw std::runtime_error("could not connect to port " + std::to_string(port));
    }
}

RawHTTPClient::~RawHTTPClient() { close(); }

bool RawHTTPClient::canConnect(int port) {
    const int fd = connectToLoopback(port);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

void RawHTTPClient::close() {
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

void RawHTTPClient::reset() {
    if (socket_ >= 0) {
        // Linger on with a zero timeout makes the close that follows send RST instead of FIN and
        // discard unsent data.
        const linger abort{1, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    close();
}

void RawHTTPClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of SIGPIPE. A
        // partial send loops on the remaining bytes.
        const auto sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("send() failed: ") + std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// Returns true after appending one recv's worth, up to 16384 bytes. It returns false on an orderly
// close or a non-timeout error, and throws on a timeout.
bool RawHTTPClient::fill() {
    char chunk[16384];
    for (;;) {
        const auto received = ::recv(socket_, chunk, sizeof chunk, 0);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            throw std::runtime_error("timed out waiting for the server");
        }
        if (received <= 0) {
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(received));
        return true;
    }
}

std::string RawHTTPClient::readLine() {
    for (;;) {
        // Only CRLF ends a line; a bare LF stays part of the line.
        if (const auto end = buffer_.find("\r\n"); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 2);
            return line;
        }
        if (!fill()) {
            throw std::runtime_error("connection closed in the middle of a line");
        }
    }
}

std::string RawHTTPClient::readExactly(std::size_t count) {
    while (buffer_.size() < count) {
        if (!fill()) {
            throw std::runtime_error("connection closed in the middle of a body");
        }
    }
    std::string bytes = buffer_.substr(0, count);
    buffer_.erase(0, count);
    return bytes;
}

ResponseHead RawHTTPClient::readHead() {
    ResponseHead head;
    const std::string statusLine = readLine();
    // "HTTP/1.1 200" is exactly 12 characters, and substr(9, 3) then yields "200".
    if (statusLine.rfind("HTTP/1.", 0) != 0 || statusLine.size() < 12) {
        throw std::runtime_error("not a status line: " + statusLine);
    }
    head.status = std::stoi(statusLine.substr(9, 3));
    for (std::string line = readLine(); !line.empty(); line = readLine()) {
        const auto colon = line.find(':');
        std::string value = line.substr(colon + 1);
        // Only leading spaces are trimmed from a value; trailing whitespace is kept.
        value.erase(0, value.find_first_not_of(' '));
        head.headers.emplace_back(line.substr(0, colon), value);
    }
    return head;
}

std::optional<std::string> RawHTTPClient::readChunk() {
    const std::string sizeLine = readLine();
    // The size is hexadecimal, and stoul stops at the first non-hex character, so "1a;ext" gives
    // 26.
    const std::size_t size = std::stoul(sizeLine, nullptr, 16);
    if (size == 0) {
        (void)readLine();  // the empty line after the last chunk
        return std::nullopt;
    }
    std::string data = readExactly(size);
    // The CRLF after chunk data must follow immediately, so an empty line is expected here.
    if (!readLine().empty()) {
        throw std::runtime_error("chunk without its line end");
    }
    return data;
}

std::string RawHTTPClient::readBody(const ResponseHead& head) {
    // Content-Length takes priority over Transfer-Encoding. When neither is present the body is
    // empty, even if the server keeps sending until it closes.
    if (const auto length = head.header("Content-Length")) {
        return readExactly(std::stoul(*length));
    }
    // Only a value equal to "chunked" matches, so "gzip, chunked" falls through to an empty body.
    if (const auto coding = head.header("Transfer-Encoding"); coding && equalsIgnoringASCIICase(*coding, "chunked")) {
        std::string body;
        while (auto chunk = readChunk()) {
            body += *chunk;
        }
        return body;
    }
    return {};
}

Response RawHTTPClient::exchange(std::string_view requestBytes) {
    send(requestBytes);
    Response response;
    response.head = readHead();
    response.body = readBody(response.head);
    return response;
}

std::string RawHTTPClient::readToEnd() {
    // Keeps reading until close or error, and a timeout throws. The result includes bytes left
    // from earlier reads, and buffer_ is cleared.
    while (fill()) {
    }
    return std::exchange(buffer_, {});
}

}  // namespace orvanta::testing
