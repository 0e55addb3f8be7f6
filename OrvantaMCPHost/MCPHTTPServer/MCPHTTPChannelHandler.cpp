#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPChannelHandler.h"

#include <asio/co_spawn.hpp>

#include <algorithm>
#include <exception>
#include <utility>

#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServer.h"
#include "OrvantaMCPHost/MCPHTTPServer/ServerLog.h"
#include "platform/json/ASCIIText.h"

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
    return answer.status;
}

std::shared_ptr<MCPHTTPChannelHandler> MCPHTTPChannelHandler::make(
    std::shared_ptr<MCPHTTPServer> server, std::shared_ptr<ExchangeTracker> exchanges,
    std::shared_ptr<platform::http::HTTPResponseWriter> writer) {
    return std::shared_ptr<MCPHTTPChannelHandler>(
        new MCPHTTPChannelHandler(std::move(server), std::move(exchanges), std::move(writer)));
}

MCPHTTPChannelHandler::MCPHTTPChannelHandler(std::shared_ptr<MCPHTTPServer> server,
                                             std::shared_ptr<ExchangeTracker> exchanges,
                                             std::shared_ptr<platform::http::HTTPResponseWriter> writer)
    : server_(std::move(server)), exchanges_(std::move(exchanges)), writer_(std::move(writer)) {}

void MCPHTTPChannelHandler::onHead(platform::http::HTTPRequestHead head) {
    partialRequest_ = PartialRequest{std::move(head), {}};
}

void MCPHTTPChannelHandler::onBody(std::string_view bytes) {
    if (partialRequest_) {
        partialRequest_->body.append(bytes);
    }
}

void MCPHTTPChannelHandler::onEnd() {
    auto request = std::exchange(partialRequest_, std::nullopt);
    if (!request) {
        return;
    }
    // Counted from here, so that stopping also waits for a task that has not
    // begun yet; once the endpoint stops, the connection is left alone.
    auto ticket = exchanges_->enter();
    if (!ticket) {
        return;
    }
    // The ticket rides on the completion, which runs after the task's frame
    // (and its hold on this handler and its connection) is gone: the event
    // loop's objects may go away as soon as the last ticket has.
    const auto version = request->head.version;
    asio::co_spawn(server_->taskExecutor(), exchange(shared_from_this(), makeHTTPRequest(std::move(*request)), version),
                   [ticket = std::move(*ticket)](const std::exception_ptr& failure) {
                       if (failure) {
                           reportFailedExchange(failure);
                       }
                   });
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
    for (const auto& [name, value] : request.head.headers) {
        auto [entry, inserted] = result.headers.try_emplace(name, value);
        if (!inserted) {
            entry->second += ", ";
            entry->second += value;
        }
    }
    result.body = std::move(request.body);
    result.path = pathOfTarget(request.head.target);
    return result;
}

platform::http::HTTPResponseHead MCPHTTPChannelHandler::makeResponseHead(const TransportAnswer& answer,
                                                                         platform::http::HTTPVersion version,
                                                                         std::optional<std::string> contentLength) {
    platform::http::HTTPResponseHead head;
    head.status = statusCode(answer);
    head.version = version;
    head.headers.assign(answer.headers.begin(), answer.headers.end());
    if (contentLength) {
        std::erase_if(head.headers,
                      [](const auto& header) { return platform::equalsIgnoringASCIICase(header.first, "Content-Length"); });
        head.headers.emplace_back("Content-Length", std::move(*contentLength));
    }
    return head;
}

asio::awaitable<void> MCPHTTPChannelHandler::exchange(std::shared_ptr<MCPHTTPChannelHandler> self,
                                                      platform::mcp::TransportRequest request,
                                                      platform::http::HTTPVersion version) {
    TransportAnswer answer;
    try {
        answer = co_await self->server_->handle(std::move(request));
    } catch (...) {
        answer = reportFailedExchange(std::current_exception());
    }
    if (answer.kind == TransportAnswer::Kind::stream && answer.stream) {
        co_await self->writeStreamingResponse(answer, version);
    } else {
        co_await self->writeResponse(answer, version);
    }
}

asio::awaitable<void> MCPHTTPChannelHandler::writeResponse(const TransportAnswer& answer,
                                                           platform::http::HTTPVersion version) {
    std::optional<std::string> contentLength;
    if (answer.body) {
        contentLength = std::to_string(answer.body->size());
    }
    // A failed write ends the exchange: the connection is gone.
    if (co_await writer_->writeHead(makeResponseHead(answer, version, std::move(contentLength)))) {
        co_return;
    }
    if (answer.body && !answer.body->empty()) {
        if (co_await writer_->writeBody(*answer.body)) {
            co_return;
        }
    }
    (void)co_await writer_->writeEnd();
}

asio::awaitable<void> MCPHTTPChannelHandler::writeStreamingResponse(const TransportAnswer& answer,
                                                                    platform::http::HTTPVersion version) {
    const auto stream = answer.stream;
    std::optional<std::string> failure;
    if (watchStream(stream)) {
        failure = "The client closed the connection";
    } else if (const auto error = co_await writer_->writeHead(makeResponseHead(answer, version, std::nullopt))) {
        failure = error.message();
    }
    while (!failure) {
        auto item = co_await stream->next();
        if (auto* chunk = std::get_if<std::string>(&item)) {
            if (const auto error = co_await writer_->writeBody(std::move(*chunk))) {
                failure = error.message();
            }
        } else if (auto* failed = std::get_if<EventStream::Failed>(&item)) {
            failure = failed->reason;
        } else {
            break;
        }
    }
    unwatchStream();
    if (failure) {
        stream->cancel();
        serverLog().debug("SSE stream ended: %{public}s", streamFailure(std::move(*failure)));
    }
    (void)co_await writer_->writeEnd();
}

bool MCPHTTPChannelHandler::watchStream(const std::shared_ptr<EventStream>& stream) {
    if (!connectionClosed_) {
        watchedStream_ = stream;
        return false;
    }
    stream->cancel();
    return true;
}

void MCPHTTPChannelHandler::unwatchStream() { watchedStream_.reset(); }

std::string MCPHTTPChannelHandler::streamFailure(std::string failure) const {
    return closeCause_ ? closeCause_.message() : std::move(failure);
}

TransportAnswer MCPHTTPChannelHandler::reportFailedExchange(const std::exception_ptr& failure) {
    serverLog().error("An MCP exchange failed: %{public}s", platform::describeException(failure));
    return TransportAnswer::error(500, ProtocolError{ProtocolError::Kind::internalError, std::nullopt});
}

}  // namespace orvanta
