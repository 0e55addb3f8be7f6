#include "platform/mcp/Server.h"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <exception>
#include <vector>

#include "platform/BuildInfo.h"
#include "platform/Log.h"
#include "platform/json/WholeNumber.h"
#include "platform/mcp/JSONRPCCodec.h"
#include "platform/mcp/SessionTransport.h"
#include "platform/mcp/ValidationPipeline.h"

namespace orvanta::platform::mcp {

namespace {

using nlohmann::json;
using Kind = ProtocolError::Kind;
// Appends the id as writeJSON writes canonicalRequestID(id); the usual
// string and whole-number ids are written without a detour through a value.
void appendRequestID(std::string& out, const json& id) {
    if (id.is_string()) {
        appendJSONString(out, id.get_ref<const std::string&>());
    } else if (const auto whole = exactInt64(id)) {
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, *whole);
        (void)error;  // 24 characters hold every 64-bit integer
        out.append(digits, end);
    } else {
        out += writeJSON(canonicalRequestID(id));
    }
}

// The response to the request `id` as writeJSON would write it (keys in byte
// order), around the result's text as it was written once.
std::string responseText(const json& id, const Expected<WrittenJSON, ProtocolError>& outcome) {
    std::string text;
    if (!outcome) {
        text = "{\"error\":" + writeJSON(outcome.error().toJSON()) + ",\"id\":";
        appendRequestID(text, id);
        text += ",\"jsonrpc\":\"2.0\"}";
        return text;
    }
    const std::string& result = outcome->text();
    text.reserve(result.size() + 64);
    text += "{\"id\":";
    appendRequestID(text, id);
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
      capabilities_(capabilities.is_object() ? std::move(capabilities) : json::object()),
      callsEnded_(executor_) {}

Server::~Server() {
    if (transport_ != nullptr) {
        transport_->attach(nullptr);
    }
}

std::unique_ptr<Server> Server::make(asio::any_io_executor executor, ServerInfo info, json capabilities) {
    return std::unique_ptr<Server>(new Server(std::move(executor), std::move(info), std::move(capabilities)));
}

void Server::setRequestHandler(std::string method, RequestHandler handler) {
    handlers_[std::move(method)] = std::move(handler);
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
        // Installed before start, and the server outlives its calls: no copy is needed.
        co_return co_await installed->second(std::move(params));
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
    // Made empty only when there are none: an empty object costs an allocation.
    json params;
    if (const auto it = message.find("params"); it != message.end() && !it->is_null()) {
        params = std::move(*it);
    } else {
        params = json::object();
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
        call.isToolCall = method->get_ref<const std::string&>() == toolCallMethod;
        if (const auto id = message.find("id"); id != message.end()) {
            call.id = *id;
        }
    }
    calls_.emplace(key, std::move(call));
    // The signal rides on the completion, which runs once the coroutine is
    // done with it; a stop waits for that, so the server is still there.
    auto ended = [this, key, cancel](const std::exception_ptr& failure) {
        if (failure) {
            serverObjectLog().error("Answering a message failed: %{public}s", describeException(failure));
        }
        callEnded(key);
    };
    asio::co_spawn(executor_, answer(std::move(message), key),
                   asio::bind_cancellation_slot(cancel->slot(), std::move(ended)));
}

asio::awaitable<void> Server::answer(json message, std::uint64_t key) {
    auto response = co_await respond(std::move(message));
    const auto call = calls_.find(key);
    // The server may have stopped, or answered the call itself, while the handler ran.
    if (!response || stopped_ || transport_ == nullptr || call == calls_.end() || call->second.answered) {
        co_return;
    }
    call->second.answered = true;
    // A closed transport refuses; its client is gone, so nothing is lost.
    (void)transport_->sendResponse(response->id, std::move(response->text));
}

void Server::callEnded(std::uint64_t key) {
    calls_.erase(key);
    if (calls_.empty() && stopping_) {
        callsEnded_.set();
        if (cancelledCallsWait_ != nullptr) {
            cancelledCallsWait_->cancel();
        }
    }
}

void Server::answerWithStoppingError(Call& call) {
    if (call.answered || call.id.is_null() || transport_ == nullptr) {
        return;
    }
    call.answered = true;
    (void)transport_->sendResponse(call.id, responseText(call.id, unexpected(stoppingError())));
}

asio::awaitable<void> Server::stop() {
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
    if (calls_.empty()) {
        callsEnded_.set();
    } else {
        asio::steady_timer limit(executor_, cancelledCallsLimit);
        cancelledCallsWait_ = &limit;
        std::error_code woken;
        co_await limit.async_wait(asio::redirect_error(asio::use_awaitable, woken));
        cancelledCallsWait_ = nullptr;
        for (auto& [key, call] : calls_) {
            answerWithStoppingError(call);
        }
    }
    stopped_ = true;
    if (auto* target = std::exchange(transport_, nullptr)) {
        target->disconnect();
    }
    // A call that ignores its cancellation has been answered already; its
    // coroutine still refers to this server until it ends.
    while (!calls_.empty()) {
        (void)co_await callsEnded_.wait();
    }
}

Expected<void, ProtocolError> Server::notify(std::string method, json params) {
    if (stopping_ || stopped_ || transport_ == nullptr) {
        return unexpected(ProtocolError{Kind::connectionClosed, std::nullopt});
    }
    json notification = {{"jsonrpc", "2.0"}, {"method", std::move(method)}};
    if (!params.is_null()) {
        notification["params"] = std::move(params);
    }
    return transport_->send(notification);
}

Expected<void, std::string> Server::start(SessionTransport& transport) {
    if (started_ || stopping_ || stopped_) {
        return unexpected(std::string("The server has already been started"));
    }
    started_ = true;
    transport_ = &transport;
    transport.attach([this](json message) { receive(std::move(message)); });
    return {};
}

ProtocolError Server::stoppingError() {
    return ProtocolError{ProtocolError::Kind::internalError, "The MCP HTTP server is stopping."};
}

}  // namespace orvanta::platform::mcp
