#include "platform/http/HTTPResponseEncoder.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "platform/json/ASCIIText.h"

namespace orvanta::platform::http {

namespace {

using platform::equalsIgnoringASCIICase;
using platform::trimmingBlanks;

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
    return !headRequest && status >= 200 && status != 204 && status != 304;
}

void appendLine(std::string& out, std::string_view name, std::string_view value) {
    out.append(name).append(": ").append(value).append("\r\n");
}

}  // namespace

bool isHeaderToken(std::string_view name) {
    constexpr std::string_view symbols = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               symbols.find(c) != std::string_view::npos;
    });
}

bool isHeaderValue(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

Expected<std::string, std::error_code> HTTPResponseEncoder::fail(std::errc code) {
    // A failed response stays failed: later parts would corrupt the stream.
    if (state_ != State::failed) {
        state_ = State::failed;
        error_ = std::make_error_code(code);
    }
    return unexpected(error_);
}

Expected<std::string, std::error_code> HTTPResponseEncoder::head(const HTTPResponseHead& head,
                                                                 HTTPRequestTraits request) {
    if (state_ != State::idle) {
        return fail(std::errc::operation_not_permitted);
    }
    if (head.status < 100 || head.status > 999 || head.version.major < 0 || head.version.major > 9 ||
        head.version.minor < 0 || head.version.minor > 9) {
        return fail(std::errc::invalid_argument);
    }
    std::optional<std::uint64_t> length;
    bool sayClose = false;
    for (const auto& [name, value] : head.headers) {
        if (!isHeaderToken(name) || !isHeaderValue(value)) {
            return fail(std::errc::invalid_argument);
        }
        if (equalsIgnoringASCIICase(name, "content-length")) {
            const auto parsed = parseLength(value);
            if (!parsed || (length && *length != *parsed)) {
                return fail(std::errc::invalid_argument);
            }
            length = parsed;
        } else if (equalsIgnoringASCIICase(name, "connection")) {
            sayClose = sayClose || saysClose(value);
        }
    }

    const bool http11 = request.version.major > 1 || (request.version.major == 1 && request.version.minor >= 1);
    if (!mayHaveBody(head.status, request.isHead)) {
        framing_ = Framing::none;
    } else if (length) {
        framing_ = Framing::contentLength;
    } else {
        framing_ = http11 ? Framing::chunked : Framing::untilClose;
    }

    std::string out;
    out.append("HTTP/")
        .append(std::to_string(head.version.major))
        .append(".")
        .append(std::to_string(head.version.minor))
        .append(" ")
        .append(std::to_string(head.status))
        .append(" ")
        .append(reasonPhrase(head.status))
        .append("\r\n");
    for (const auto& [name, value] : head.headers) {
        const bool isLength = equalsIgnoringASCIICase(name, "content-length");
        const bool isCoding = equalsIgnoringASCIICase(name, "transfer-encoding");
        if (isCoding || (isLength && framing_ != Framing::contentLength)) {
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
    return out;
}

Expected<std::string, std::error_code> HTTPResponseEncoder::body(std::string bytes) {
    if (state_ != State::streaming) {
        return fail(std::errc::operation_not_permitted);
    }
    switch (framing_) {
    case Framing::none:
        return std::string{};
    case Framing::contentLength:
        if (bytes.size() > declaredLength_ - sentLength_) {
            return fail(std::errc::message_size);
        }
        sentLength_ += bytes.size();
        return bytes;
    case Framing::untilClose:
        return bytes;
    case Framing::chunked:
        break;
    }
    if (bytes.empty()) {
        return std::string{};
    }
    char size[16];
    const auto [end, error] = std::to_chars(size, size + sizeof size, bytes.size(), 16);
    (void)error;
    std::string chunk;
    chunk.reserve(bytes.size() + static_cast<std::size_t>(end - size) + 4);
    chunk.append(size, end).append("\r\n").append(bytes).append("\r\n");
    return chunk;
}

Expected<std::string, std::error_code> HTTPResponseEncoder::end() {
    if (state_ != State::streaming) {
        return fail(std::errc::operation_not_permitted);
    }
    state_ = State::idle;
    if (framing_ == Framing::contentLength && sentLength_ < declaredLength_) {
        // The client would wait for bytes that never come; only closing tells it.
        closesConnection_ = true;
    }
    return framing_ == Framing::chunked ? std::string("0\r\n\r\n") : std::string{};
}

}  // namespace orvanta::platform::http
