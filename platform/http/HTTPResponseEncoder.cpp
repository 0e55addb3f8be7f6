/*
 * Encodes one response at a time into an output string, moving idle to streaming and back to idle,
 * with a failed state that sticks. head() checks every header before writing anything, picks the
 * body framing from status, request method and version and any Content-Length, and writes status
 * line and headers; body() frames each part by that choice; end() closes the framing and returns
 * to idle. The first error is kept and returned by every later call. closesConnection_ records
 * whether the connection cannot carry another response.
 */
#include "platform/http/HTTPResponseEncoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "platform/ASCIIText.h"

namespace orvanta::platform::http {

namespace {

using platform::equalsIgnoringASCIICase;
using platform::trimmingBlanks;

// Blanks around the number are trimmed; every remaining character must then belong to the number,
// so "12a" or an empty value gives nothing.
std::optional<std::uint64_t> parseLength(std::string_view text) {
    text = trimmingBlanks(text);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "Connection" is a comma-separated list of options.
bool saysClose(std::string_view value) {
    // Example: "keep-alive, Close": the first item does not match, the second trims to "Close" and
    // matches ignoring case, so true.
    while (!value.empty()) {
        const auto comma = value.find(',');
        if (equalsIgnoringASCIICase(trimmingBlanks(value.substr(0, comma)), "close")) {
            return true;
        }
        value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
    }
    return false;
}

bool mayHaveBody(int status, bool headRequest) {
    // Example: a HEAD request, any 1xx, 204 and 304 all give false, so their responses carry no
    // body.
    return !headRequest && status >= 200 && status != 204 && status != 304;
}

void appendLine(std::string& out, std::string_view name, std::string_view value) {
    out.append(name).append(": ").append(value).append("\r\n");
}

// The characters of an RFC 7230 token, looked up rather than searched for:
// every header name of every response passes here.
constexpr std::array<bool, 256> tokenCharacters = [] {
    // Digits, both letter cases and the listed symbols become true; every other byte stays false.
    std::array<bool, 256> table{};
    for (int c = '0'; c <= '9'; ++c) {
        table[static_cast<unsigned char>(c)] = true;
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        table[static_cast<unsigned char>(c)] = true;
        table[static_cast<unsigned char>(c - 'a' + 'A')] = true;
    }
    for (const char c : std::string_view("!#$%&'*+-.^_`|~")) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}();

// How a header takes part in framing.
enum class FramingHeader { none, contentLength, transferEncoding, connection };

FramingHeader framingHeader(std::string_view name) {
    if (equalsIgnoringASCIICase(name, "content-length")) {
        return FramingHeader::contentLength;
    }
    if (equalsIgnoringASCIICase(name, "transfer-encoding")) {
        return FramingHeader::transferEncoding;
    }
    if (equalsIgnoringASCIICase(name, "connection")) {
        return FramingHeader::connection;
    }
    return FramingHeader::none;
}

// "HTTP/1.1 200 OK\r\n", written in place; version digits and status are
// checked before.
void appendStatusLine(std::string& out, const HTTPResponseHead& head) {
    const auto digit = [](int value) { return static_cast<char>('0' + value); };
    // Example: status 404 with version 1.1 gives "HTTP/1.1 404 "; the range checks in head() keep
    // each of these a single digit.
    const char start[] = {'H', 'T', 'T', 'P', '/', digit(head.version.major), '.', digit(head.version.minor), ' ',
                          digit(head.status / 100), digit(head.status / 10 % 10), digit(head.status % 10), ' '};
    out.append(start, sizeof start).append(reasonPhrase(head.status)).append("\r\n");
}

}  // namespace

bool isHeaderToken(std::string_view name) {
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return tokenCharacters[static_cast<unsigned char>(c)]; });
}

bool isHeaderValue(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

Expected<void, std::error_code> HTTPResponseEncoder::fail(std::errc code) {
    // A failed response stays failed: later parts would corrupt the stream.
    if (state_ != State::failed) {
        state_ = State::failed;
        // Only the first error is recorded; later failures return it unchanged.
        error_ = std::make_error_code(code);
    }
    return unexpected(error_);
}

Expected<void, std::error_code> HTTPResponseEncoder::head(const HTTPResponseHead& head, HTTPRequestTraits request,
                                                          std::string& out) {
    if (state_ != State::idle) {
        return fail(std::errc::operation_not_permitted);
    }
    // These bounds let appendStatusLine write each version number and the status as fixed digits.
    if (head.status < 100 || head.status > 999 || head.version.major < 0 || head.version.major > 9 ||
        head.version.minor < 0 || head.version.minor > 9) {
        return fail(std::errc::invalid_argument);
    }
    std::optional<std::uint64_t> length;
    bool sayClose = false;
    // All checks come before out is touched, so a rejected head appends nothing.
    for (const auto& [name, value] : head.headers) {
        if (!isHeaderToken(name) || !isHeaderValue(value)) {
            return fail(std::errc::invalid_argument);
        }
        const auto role = framingHeader(name);
        if (role == FramingHeader::contentLength) {
            const auto parsed = parseLength(value);
            // Repeated Content-Length lines must agree: "5" and "5" pass, "5" and "6" fail.
            if (!parsed || (length && *length != *parsed)) {
                return fail(std::errc::invalid_argument);
            }
            length = parsed;
        } else if (role == FramingHeader::connection) {
            sayClose = sayClose || saysClose(value);
        }
    }

    const bool http11 = request.version.major > 1 || (request.version.major == 1 && request.version.minor >= 1);
    if (!mayHaveBody(head.status, request.isHead)) {
        framing_ = Framing::none;
    } else if (length) {
        framing_ = Framing::contentLength;
    } else {
        // Example: an HTTP/1.0 request without Content-Length gets untilClose, which also makes
        // closesConnection_ true below.
        framing_ = http11 ? Framing::chunked : Framing::untilClose;
    }

    appendStatusLine(out, head);
    for (const auto& [name, value] : head.headers) {
        const auto role = framingHeader(name);
        // Example: a 204 carrying "Content-Length: 5" loses that header, since its framing is
        // none.
        if (role == FramingHeader::transferEncoding ||
            (role == FramingHeader::contentLength && framing_ != Framing::contentLength)) {
            continue;  // framing is ours to decide
        }
        appendLine(out, name, value);
    }
    if (framing_ == Framing::chunked) {
        appendLine(out, "transfer-encoding", "chunked");
    }
    out.append("\r\n");

    state_ = State::streaming;
    declaredLength_ = length.value_or(0);
    sentLength_ = 0;
    closesConnection_ = sayClose || framing_ == Framing::untilClose;
    return {};
}

Expected<void, std::error_code> HTTPResponseEncoder::body(std::string_view bytes, std::string& out) {
    if (state_ != State::streaming) {
        return fail(std::errc::operation_not_permitted);
    }
    switch (framing_) {
    // With no body allowed the bytes are dropped and the call still succeeds.
    case Framing::none:
        return {};
    case Framing::contentLength:
        // sentLength_ never passes declaredLength_, so the subtraction does not wrap. Example:
        // declared 10, sent 6, part of 5: 5 > 4 gives message_size.
        if (bytes.size() > declaredLength_ - sentLength_) {
            return fail(std::errc::message_size);
        }
        sentLength_ += bytes.size();
        out.append(bytes);
        return {};
    case Framing::untilClose:
        out.append(bytes);
        return {};
    case Framing::chunked:
        break;
    }
    // An empty chunk would read as the final zero-size chunk, so an empty part writes nothing.
    if (bytes.empty()) {
        return {};
    }
    char size[16];
    // The chunk size is hexadecimal: 300 bytes give "12c"; 16 characters hold any 64-bit size.
    const auto [end, error] = std::to_chars(size, size + sizeof size, bytes.size(), 16);
    (void)error;
    out.append(size, end).append("\r\n").append(bytes).append("\r\n");
    return {};
}

Expected<void, std::error_code> HTTPResponseEncoder::end(std::string& out) {
    if (state_ != State::streaming) {
        return fail(std::errc::operation_not_permitted);
    }
    // Returning to idle lets the next head() begin the next response.
    state_ = State::idle;
    if (framing_ == Framing::contentLength && sentLength_ < declaredLength_) {
        // The client would wait for bytes that never come; only closing tells it.
        closesConnection_ = true;
    }
    if (framing_ == Framing::chunked) {
        // The zero-size chunk and the empty line after it end a chunked body.
        out.append("0\r\n\r\n");
    }
    return {};
}

}  // namespace orvanta::platform::http
