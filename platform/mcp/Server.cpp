#include "platform/mcp/Server.h"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <vector>

#include "platform/BuildInfo.h"
#include "platform/Log.h"
#include "platform/mcp/JSONRPCCodec.h"
#include "platform/mcp/SessionTransport.h"
#include "platform/mcp/ValidationPipeline.h"

namespace orvanta::platform::mcp {

namespace {

using nlohmann::json;
using Kind = ProtocolError::Kind;
// The response to the request `id` as writeJSON would write it (keys in byte
// order), around the result's text as it was written once.
std::string responseText(const json& id, const Expected<WrittenJSON, ProtocolError>& outcome) {
    const std::string idText = writeJSON(canonicalRequestID(id));
    if (!outcome) {
        return "{\"error\":" + writeJSON(outcome.error().toJSON()) + ",\"id\":" + idText + ",\"jsonrpc\":\"2.0\"}";
    }
    const std::string& result = outcome->text();
    std::string text;
    text.reserve(result.size() + idText.size() + 40);
    text += "{\"id\":";
    text += idText;
    text += ",\"jsonrpc\":\"2.0\",\"result\":";
    text += result;
    text += '}';
    return text;
}

// The one reporter of this layer: a handler that throws is logged here once
// and answered with an internal error.
const Logger& serverObjectLog() {
    static const Logger logger(std::string(build::bundleIdentifier) + ".MCPServer", "MCPServerObject");
    return logger;
}

// How long a stop waits for cancelled tool calls to give their answers; one
// that has not by then gets the stopping error like any other request.
constexpr auto cancelledCallsLimit = std::chrono::seconds(1);

const std::string toolCallMethod = "tools/call";

bool isSupportedVersion(const json& version) {
    const auto& versions = supportedProtocolVersions();
    return version.is_string() &&
           std::find(versions.begin(), versions.end(), version.get<std::string>()) != versions.end();
}

}  // namespace

Server::Server(asio::any_io_executor executor, ServerInfo info, json capabilities)
    : executor_(std::move(executor)),
      info_(std::move(info)),
      capabilities_(capabilities.is_object() ? std::move(capabilities) : json::object()) {}

std::shared_ptr<Server> Server::make(asio::any_io_executor executor, ServerInfo info, json capabilities) {
    return std::shared_ptr<Server>(new Server(std::move(executor), std::move(info), std::move(capabilities)));
}

void Server::setRequestHandler(std::string method, RequestHandler handler) {
    handlers_[std::move(method)] = std::move(handler);
}

asio::awaitable<std::optional<json>> Server::handleMessage(json message) {
    const auto self = shared_from_this();  // the frame holds it while a handler runs
    auto response = co_await respond(std::move(message));
    if (!response) {
        co_return std::nullopt;
    }
    co_return json::parse(response->text);
}

Server::Outcome Server::initialize(const json& params) {
    if (initialized_) {
        return unexpected(ProtocolError{Kind::invalidRequest, "Server is already initialized"});
    }
    initialized_ = true;
    const auto requested = params.is_object() ? params.find("protocolVersion") : params.end();
    const auto version = requested != params.end() && isSupportedVersion(*requested) ? requested->get<std::string>()
                                                                                      : latestProtocolVersion();
    return json{
        {"protocolVersion", version},
        {"capabilities", capabilities_},
        {"serverInfo", {{"name", info_.name}, {"version", info_.version}}},
    };
}

asio::awaitable<Server::Outcome> Server::outcomeFor(const std::string& method, json params) {
    if (method == "initialize") {
        co_return initialize(params);
    }
    if (method == "ping") {
        co_return json::object();
    }
    const auto installed = handlers_.find(method);
    if (installed == handlers_.end()) {
        co_return unexpected(ProtocolError{Kind::methodNotFound, "Unknown method: " + method});
    }
    // A handler that throws must still leave its request answered.
    std::optional<std::string> failure;
    try {
        const RequestHandler handler = installed->second;  // it may be replaced while this call waits
        co_return co_await handler(std::move(params));
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "Unknown failure";
    }
    serverObjectLog().error("The %{public}s handler failed: %{public}s", method, *failure);
    co_return unexpected(ProtocolError{Kind::internalError, std::move(failure)});
}

asio::awaitable<std::optional<Server::WrittenResponse>> Server::respond(json message) {
    if (classifyMessage(message) != MessageKind::request) {
        co_return std::nullopt;
    }
    const auto method = message["method"].get<std::string>();
    json params = json::object();
    if (const auto it = message.find("params"); it != message.end() && !it->is_null()) {
        params = std::move(*it);
    }
    const auto outcome = co_await outcomeFor(method, std::move(params));
    auto text = responseText(message["id"], outcome);
    co_return WrittenResponse{std::move(message["id"]), std::move(text)};
}

void Server::receive(json message) {
    if (stopping_) {
        return;
    }
    const auto key = ++callCounter_;
    auto cancel = std::make_shared<asio::cancellation_signal>();
    Call call;
    call.cancel = cancel;
    if (const auto method = message.find("method"); method != message.end() && method->is_string()) {
        call.isToolCall = *method == toolCallMethod;
        if (const auto id = message.find("id"); id != message.end()) {
            call.id = *id;
        }
    }
    calls_.emplace(key, std::move(call));
    // The signal rides on the completion, which runs once the coroutine is done with it.
    asio::co_spawn(executor_, answer(shared_from_this(), std::move(message), key),
                   asio::bind_cancellation_slot(cancel->slot(),
                                                [weakSelf = weak_from_this(), key, cancel](const std::exception_ptr&) {
                                                    if (auto self = weakSelf.lock()) {
                                                        self->callEnded(key);
                                                    }
                                                }));
}

asio::awaitable<void> Server::answer(std::shared_ptr<Server> self, json message, std::uint64_t key) {
    auto response = co_await self->respond(std::move(message));
    const auto call = self->calls_.find(key);
    // The server may have stopped, or answered the call itself, while the handler ran.
    if (!response || self->stopped_ || !self->transport_ || call == self->calls_.end() || call->second.answered) {
        co_return;
    }
    call->second.answered = true;
    // A closed transport refuses; its client is gone, so nothing is lost.
    (void)self->transport_->sendResponse(response->id, std::move(response->text));
}

void Server::callEnded(std::uint64_t key) {
    calls_.erase(key);
    if (calls_.empty() && callsEnded_) {
        callsEnded_->cancel();
    }
}

void Server::answerWithStoppingError(Call& call) {
    if (call.answered || call.id.is_null() || !transport_) {
        return;
    }
    call.answered = true;
    (void)transport_->sendResponse(call.id, responseText(call.id, unexpected(stoppingError())));
}

asio::awaitable<void> Server::stop() {
    const auto self = shared_from_this();
    if (stopping_) {
        co_return;
    }
    stopping_ = true;
    std::vector<std::shared_ptr<asio::cancellation_signal>> cancels;
    for (auto& [key, call] : calls_) {
        if (!call.isToolCall) {
            answerWithStoppingError(call);
        }
        cancels.push_back(call.cancel);
    }
    // A cancelled tool call ends its wait for the provider and answers
    // with its failure result, sent before the transport goes.
    for (const auto& cancel : cancels) {
        cancel->emit(asio::cancellation_type::terminal);
    }
    if (!calls_.empty()) {
        callsEnded_.emplace(executor_, std::chrono::steady_clock::now() + cancelledCallsLimit);
        std::error_code woken;
        co_await callsEnded_->async_wait(asio::redirect_error(asio::use_awaitable, woken));
        callsEnded_.reset();
        for (auto& [key, call] : calls_) {
            answerWithStoppingError(call);
        }
    }
    stopped_ = true;
    if (auto target = std::move(transport_)) {
        target->disconnect();
    }
}

Expected<void, ProtocolError> Server::notify(std::string method, json params) {
    if (stopping_ || stopped_ || !transport_) {
        return unexpected(ProtocolError{Kind::connectionClosed, std::nullopt});
    }
    json notification = {{"jsonrpc", "2.0"}, {"method", std::move(method)}};
    if (!params.is_null()) {
        notification["params"] = std::move(params);
    }
    return transport_->send(notification);
}

Expected<void, std::string> Server::start(std::shared_ptr<SessionTransport> transport) {
    if (!transport) {
        return unexpected(std::string("No transport to start on"));
    }
    if (started_ || stopping_ || stopped_) {
        return unexpected(std::string("The server has already been started"));
    }
    started_ = true;
    transport_ = transport;
    transport->attach([weakSelf = weak_from_this()](json message) {
        if (auto self = weakSelf.lock()) {
            self->receive(std::move(message));
        }
    });
    return {};
}

ProtocolError Server::stoppingError() {
    return ProtocolError{ProtocolError::Kind::internalError, "The MCP HTTP server is stopping."};
}

}  // namespace orvanta::platform::mcp
