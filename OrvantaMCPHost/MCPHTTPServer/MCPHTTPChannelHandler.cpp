/*
 * Turns each HTTP exchange on one connection into a call on the server. The on-callbacks gather a
 * head and its body into partialRequest_, and onEnd moves it to endedRequest_, which respond()
 * takes. respond() asks the server for an answer and writes it either in one go or, for an event
 * stream, chunk by chunk. The stream being written is kept in watchedStream_ so that
 * onConnectionClosed can cancel it.
 */
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPChannelHandler.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServer.h"
#include "OrvantaMCPHost/MCPHTTPServer/ServerLog.h"
#include "platform/ASCIIText.h"

namespace orvanta {

namespace {

using platform::mcp::EventStream;
using platform::mcp::ProtocolError;
using platform::mcp::TransportAnswer;

// The target up to its first "?"; a target made only of "?" stays as it is.
std::string pathOfTarget(const std::string& target) {
    const auto start = target.find_first_not_of('?');
    if (start == std::string::npos) {
        return target;
    }
    // With no later "?", npos minus start is a huge count, and substr keeps the rest: "/mcp" stays
    // "/mcp".
    return target.substr(start, target.find('?', start) - start);
}

}  // namespace

int MCPHTTPChannelHandler::statusCode(const TransportAnswer& answer) {
    switch (answer.kind) {
        case TransportAnswer::Kind::accepted:
            return 202;
        case TransportAnswer::Kind::ok:
        case TransportAnswer::Kind::data:
        case TransportAnswer::Kind::stream:
            return 200;
        case TransportAnswer::Kind::error:
            return answer.status;
    }
    // Reached only for a kind outside the listed enumerators; the answer's own status is used.
    return answer.status;
}

void MCPHTTPChannelHandler::onHead(platform::http::HTTPRequestHead head) {
    // Each head starts a fresh gathering with an empty body and drops any request still half
    // gathered.
    partialRequest_ = PartialRequest{std::move(head), {}};
}

void MCPHTTPChannelHandler::onBody(std::string_view bytes) {
    // Bytes that arrive without a gathered head are dropped.
    if (partialRequest_) {
        partialRequest_->body.append(bytes);
    }
}

// The gathering is cleared, so body bytes that come before the next head are ignored; an end
// without a head leaves nothing for respond().
void MCPHTTPChannelHandler::onEnd() { endedRequest_ = std::exchange(partialRequest_, std::nullopt); }

asio::awaitable<void> MCPHTTPChannelHandler::respond(platform::http::HTTPResponseWriter& writer) {
    auto request = std::exchange(endedRequest_, std::nullopt);
    if (!request) {
        co_return;  // nothing was gathered: the connection closes
    }
    // Read before the request is moved into the server call, so the response head can repeat the
    // request's version.
    const auto version = request->head.version;
    TransportAnswer answer;
    try {
        auto handled = server_.handle(makeHTTPRequest(std::move(*request)));  // see EventLoop.h on co_await temporaries
        answer = co_await std::move(handled);
    } catch (...) {
        answer = reportFailedExchange(std::current_exception());
    }
    // The answer is handed on, so that its headers and body move to the
    // connection rather than being copied (see EventLoop.h on co_await temporaries).
    if (answer.kind == TransportAnswer::Kind::stream && answer.stream) {
        auto writing = writeStreamingResponse(writer, std::move(answer), version);
        co_await std::move(writing);
    } else {
        auto writing = writeResponse(writer, std::move(answer), version);
        co_await std::move(writing);
    }
}

void MCPHTTPChannelHandler::onConnectionClosed(std::error_code cause) {
    connectionClosed_ = true;
    closeCause_ = cause;
    const auto stream = std::move(watchedStream_);
    // A stream nobody reads any more must not stay registered with its
    // session: the session would refuse every later GET stream.
    if (stream) {
        stream->cancel();
    }
}

platform::mcp::TransportRequest MCPHTTPChannelHandler::makeHTTPRequest(PartialRequest request) {
    platform::mcp::TransportRequest result;
    result.method = std::move(request.head.method);
    result.headers = platform::mcp::TransportHeaders::joining(std::move(request.head.headers));
    result.body = std::move(request.body);
    // The query is dropped here, so the server compares only the path against its configured one.
    result.path = pathOfTarget(request.head.target);
    return result;
}

platform::http::HTTPResponseHead MCPHTTPChannelHandler::makeResponseHead(TransportAnswer answer,
                                                                         platform::http::HTTPVersion version,
                                                                         std::optional<std::string> contentLength) {
    platform::http::HTTPResponseHead head;
    head.status = statusCode(answer);
    head.version = version;
    head.headers = std::move(answer.headers);
    if (contentLength) {
        // Any Content-Length the answer carried, in any letter case, is removed, so only the
        // computed one is sent.
        std::erase_if(head.headers,
                      [](const auto& header) { return platform::equalsIgnoringASCIICase(header.first, "Content-Length"); });
        head.headers.emplace_back("Content-Length", std::move(*contentLength));
    }
    return head;
}

asio::awaitable<void> MCPHTTPChannelHandler::writeResponse(platform::http::HTTPResponseWriter& writer,
                                                           TransportAnswer answer,
                                                           platform::http::HTTPVersion version) {
    auto body = std::move(answer.body);
    std::optional<std::string> contentLength;
    if (body) {
        // The body's byte count: a body of "hello" gives "5". An answer without a body gets no
        // Content-Length.
        contentLength = std::to_string(body->size());
    }
    // A failed write ends the exchange: the connection is gone.
    if (co_await writer.writeHead(makeResponseHead(std::move(answer), version, std::move(contentLength)))) {
        co_return;
    }
    // An empty body still sends Content-Length "0" and then the end, but skips the body write.
    if (body && !body->empty()) {
        if (co_await writer.writeBody(std::move(*body))) {
            co_return;
        }
    }
    (void)co_await writer.writeEnd();
}

asio::awaitable<void> MCPHTTPChannelHandler::writeStreamingResponse(platform::http::HTTPResponseWriter& writer,
                                                                    TransportAnswer answer,
                                                                    platform::http::HTTPVersion version) {
    const auto stream = std::move(answer.stream);
    std::optional<std::string> failure;
    // If the connection is already gone, the stream is cancelled, no head is written, and the loop
    // below never runs.
    if (watchStream(stream)) {
        failure = "The client closed the connection";
    } else if (const auto error =
                   co_await writer.writeHead(makeResponseHead(std::move(answer), version, std::nullopt))) {
        failure = error.message();
    }
    while (!failure) {
        // A string is a chunk to write, Failed carries a reason, and any other item ends the
        // stream normally.
        auto item = co_await stream->next();
        if (auto* chunk = std::get_if<std::string>(&item)) {
            if (const auto error = co_await writer.writeBody(std::move(*chunk))) {
                failure = error.message();
            }
        } else if (auto* failed = std::get_if<EventStream::Failed>(&item)) {
            failure = failed->reason;
        } else {
            break;
        }
    }
    // Cleared before the end is written, so a close that comes later does not cancel a stream that
    // has already finished.
    watchedStream_.reset();
    if (failure) {
        stream->cancel();
        // The logged reason is the peer's close cause when there is one, rather than the failure
        // the cancellation produced.
        serverLog().debug("SSE stream ended: %{public}s", streamFailure(std::move(*failure)));
    }
    (void)co_await writer.writeEnd();
}

bool MCPHTTPChannelHandler::watchStream(const std::shared_ptr<EventStream>& stream) {
    // A close that came before this point could not cancel the stream, because it was not yet
    // watched.
    if (!connectionClosed_) {
        watchedStream_ = stream;
        return false;
    }
    stream->cancel();
    return true;
}

std::string MCPHTTPChannelHandler::streamFailure(std::string failure) const {
    // An empty closeCause_ means the server closed the connection, so the given failure is kept.
    return closeCause_ ? closeCause_.message() : std::move(failure);
}

TransportAnswer MCPHTTPChannelHandler::reportFailedExchange(const std::exception_ptr& failure) {
    serverLog().error("An MCP exchange failed: %{public}s", platform::describeException(failure));
    return TransportAnswer::error(500, ProtocolError{ProtocolError::Kind::internalError, std::nullopt});
}

}  // namespace orvanta
