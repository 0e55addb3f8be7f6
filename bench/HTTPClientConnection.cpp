/*
 * Wraps one TCP socket with an llhttp response parser so that a coroutine can send a request and
 * await the fully parsed answer. exchange writes the request and then feeds each read into the
 * parser. The static callbacks find the connection through parser_.data and fill answer_, which is
 * reset at each message begin; onMessageComplete sets complete_, which ends exchange's read loop.
 * Because answer_ is reused, only one exchange may run at a time, and its result is valid until
 * the next.
 */
#include "bench/HTTPClientConnection.h"

#include <asio/connect.hpp>
#include <asio/read.hpp>
#include <asio/redirect_error.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace orvanta::bench {

namespace {

// Recovers the connection that the constructor stored in parser->data.
HTTPClientConnection& owner(llhttp_t* parser) { return *static_cast<HTTPClientConnection*>(parser->data); }

// Header names compare case-insensitively; strings of different lengths never match.
bool equalsIgnoringCase(std::string_view lhs, std::string_view rhs) {
    return std::ranges::equal(lhs, rhs, [](unsigned char a, unsigned char b) {
        return std::tolower(a) == std::tolower(b);
    });
}

}  // namespace

asio::awaitable<std::unique_ptr<HTTPClientConnection>> HTTPClientConnection::connect(
    asio::ip::tcp::endpoint endpoint) {
    asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
    co_await socket.async_connect(endpoint, asio::use_awaitable);
    // Disables Nagle's algorithm so small requests go out at once instead of waiting to be
    // coalesced, which would add delay to every measured call.
    socket.set_option(asio::ip::tcp::no_delay(true));
    co_return std::unique_ptr<HTTPClientConnection>(new HTTPClientConnection(std::move(socket)));
}

HTTPClientConnection::HTTPClientConnection(asio::ip::tcp::socket socket) : socket_(std::move(socket)) {
    llhttp_settings_init(&settings_);
    settings_.on_message_begin = &onMessageBegin;
    settings_.on_header_field = &onHeaderField;
    settings_.on_header_value = &onHeaderValue;
    settings_.on_header_value_complete = &onHeaderValueComplete;
    settings_.on_body = &onBody;
    settings_.on_message_complete = &onMessageComplete;
    llhttp_init(&parser_, HTTP_RESPONSE, &settings_);
    parser_.data = this;
}

asio::awaitable<std::reference_wrapper<const HTTPAnswer>> HTTPClientConnection::exchange(std::string_view request) {
    co_await asio::async_write(socket_, asio::buffer(request.data(), request.size()), asio::use_awaitable);
    // Reset after the write so that the completion left by the previous answer does not end this
    // loop at once.
    complete_ = false;
    while (!complete_) {
        std::error_code error;
        const std::size_t count = co_await socket_.async_read_some(
            asio::buffer(buffer_), asio::redirect_error(asio::use_awaitable, error));
        // On a read error, including end of stream, llhttp_finish lets an answer framed by
        // connection close complete. Otherwise the bytes read are parsed, which may fire
        // onMessageComplete partway through the buffer.
        const llhttp_errno_t parsed =
            error ? llhttp_finish(&parser_) : llhttp_execute(&parser_, buffer_.data(), count);
        if (parsed != HPE_OK) {
            throw std::runtime_error(std::string("the answer is not HTTP: ") + llhttp_errno_name(parsed));
        }
        // An error after the answer completed, such as the peer closing right after the last byte,
        // is not a failure.
        if (error && !complete_) {
            throw std::runtime_error("the connection closed before the answer ended: " + error.message());
        }
    }
    co_return std::cref(answer_);
}

// Errors are ignored so that closing an already broken socket does not throw.
void HTTPClientConnection::close() {
    std::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
}

int HTTPClientConnection::onMessageBegin(llhttp_t* parser) {
    auto& self = owner(parser);
    self.answer_.status = 0;
    self.answer_.contentType.clear();
    self.answer_.sessionID.clear();
    self.answer_.body.clear();
    self.field_.clear();
    self.value_.clear();
    return 0;
}

int HTTPClientConnection::onHeaderField(llhttp_t* parser, const char* at, size_t length) {
    owner(parser).field_.append(at, length);
    return 0;
}

int HTTPClientConnection::onHeaderValue(llhttp_t* parser, const char* at, size_t length) {
    owner(parser).value_.append(at, length);
    return 0;
}

// Runs once per header, after its name and value, which may arrive in several pieces, have been
// gathered. Headers other than these two are dropped, and both buffers are cleared for the next
// header.
int HTTPClientConnection::onHeaderValueComplete(llhttp_t* parser) {
    auto& self = owner(parser);
    if (equalsIgnoringCase(self.field_, "mcp-session-id")) {
        self.answer_.sessionID = self.value_;
    } else if (equalsIgnoringCase(self.field_, "content-type")) {
        self.answer_.contentType = self.value_;
    }
    self.field_.clear();
    self.value_.clear();
    return 0;
}

int HTTPClientConnection::onBody(llhttp_t* parser, const char* at, size_t length) {
    owner(parser).answer_.body.append(at, length);
    return 0;
}

int HTTPClientConnection::onMessageComplete(llhttp_t* parser) {
    auto& self = owner(parser);
    // The status is read from the parser at completion, by which point it has parsed the status
    // line.
    self.answer_.status = parser->status_code;
    self.complete_ = true;
    return 0;
}

}  // namespace orvanta::bench
