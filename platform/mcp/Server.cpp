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
using Outcome = Expected<WrittenJSON, ProtocolError>;

// The response to the request `id` as writeJSON would write it (keys in byte
// order), around the result's text as it was written once.
std::string responseText(const json& id, const Outcome& outcome) {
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

struct WrittenResponse {
    json id;
    std::string text;
};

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

struct Server::State : std::enable_shared_from_this<State> {
    State(asio::any_io_executor loop, ServerInfo serverInfo, json serverCapabilities)
        : executor(std::move(loop)),
          info(std::move(serverInfo)),
          capabilities(serverCapabilities.is_object() ? std::move(serverCapabilities) : json::object()) {}

    const asio::any_io_executor executor;
    const ServerInfo info;
    const json capabilities;
    std::map<std::string, RequestHandler, std::less<>> handlers;
    bool initialized = false;
    bool started = false;
    bool stopping = false;  // reads no more messages
    bool stopped = false;   // the transport is let go
    std::shared_ptr<SessionTransport> transport;

    // A message being answered: what a stop needs to answer it or cancel it.
    struct Call {
        json id;  // null for a notification or a response: nothing to answer
        bool isToolCall = false;
        bool answered = false;
        std::shared_ptr<asio::cancellation_signal> cancel;
    };
    std::map<std::uint64_t, Call> calls;
    std::uint64_t callCounter = 0;
    // While a stop waits for cancelled calls: woken when the last one ends.
    std::optional<asio::steady_timer> callsEnded;

    const RequestHandler* handlerFor(const std::string& method) const {
        const auto it = handlers.find(method);
        return it == handlers.end() ? nullptr : &it->second;
    }

    Outcome initialize(const json& params) {
        if (initialized) {
            return unexpected(ProtocolError{Kind::invalidRequest, "Server is already initialized"});
        }
        initialized = true;
        const auto requested = params.is_object() ? params.find("protocolVersion") : params.end();
        const auto version = requested != params.end() && isSupportedVersion(*requested)
                                 ? requested->get<std::string>()
                                 : latestProtocolVersion();
        return json{
            {"protocolVersion", version},
            {"capabilities", capabilities},
            {"serverInfo", {{"name", info.name}, {"version", info.version}}},
        };
    }

    asio::awaitable<Outcome> outcomeFor(const std::string& method, json params) {
        if (method == "initialize") {
            co_return initialize(params);
        }
        if (method == "ping") {
            co_return json::object();
        }
        const auto* installed = handlerFor(method);
        if (installed == nullptr) {
            co_return unexpected(ProtocolError{Kind::methodNotFound, "Unknown method: " + method});
        }
        // A handler that throws must still leave its request answered.
        std::optional<std::string> failure;
        try {
            const RequestHandler handler = *installed;  // it may be replaced while this call waits
            co_return co_await handler(std::move(params));
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "Unknown failure";
        }
        serverObjectLog().error("The %{public}s handler failed: %{public}s", method, *failure);
        co_return unexpected(ProtocolError{Kind::internalError, std::move(failure)});
    }

    // The response of a request; nothing for a notification or a response.
    asio::awaitable<std::optional<WrittenResponse>> respond(json message) {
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

    // One coroutine per message, so a slow handler holds up no other
    // request; each can be cancelled by a stop.
    void receive(json message) {
        if (stopping) {
            return;
        }
        const auto key = ++callCounter;
        auto cancel = std::make_shared<asio::cancellation_signal>();
        Call call;
        call.cancel = cancel;
        if (const auto method = message.find("method"); method != message.end() && method->is_string()) {
            call.isToolCall = *method == toolCallMethod;
            if (const auto id = message.find("id"); id != message.end()) {
                call.id = *id;
            }
        }
        calls.emplace(key, std::move(call));
        // The signal rides on the completion, which runs once the coroutine is done with it.
        asio::co_spawn(executor, answer(shared_from_this(), std::move(message), key),
                       asio::bind_cancellation_slot(cancel->slot(),
                                                    [weakSelf = weak_from_this(), key, cancel](const std::exception_ptr&) {
                                                        if (auto self = weakSelf.lock()) {
                                                            self->callEnded(key);
                                                        }
                                                    }));
    }

    static asio::awaitable<void> answer(std::shared_ptr<State> self, json message, std::uint64_t key) {
        auto response = co_await self->respond(std::move(message));
        const auto call = self->calls.find(key);
        // The server may have stopped, or answered the call itself, while the handler ran.
        if (!response || self->stopped || !self->transport || call == self->calls.end() || call->second.answered) {
            co_return;
        }
        call->second.answered = true;
        // A closed transport refuses; its client is gone, so nothing is lost.
        (void)self->transport->sendResponse(response->id, std::move(response->text));
    }

    void callEnded(std::uint64_t key) {
        calls.erase(key);
        if (calls.empty() && callsEnded) {
            callsEnded->cancel();
        }
    }

    void answerWithStoppingError(Call& call) {
        if (call.answered || call.id.is_null() || !transport) {
            return;
        }
        call.answered = true;
        (void)transport->sendResponse(call.id, responseText(call.id, unexpected(stoppingError())));
    }

    static asio::awaitable<void> stop(std::shared_ptr<State> self) {
        if (self->stopping) {
            co_return;
        }
        self->stopping = true;
        std::vector<std::shared_ptr<asio::cancellation_signal>> cancels;
        for (auto& [key, call] : self->calls) {
            if (!call.isToolCall) {
                self->answerWithStoppingError(call);
            }
            cancels.push_back(call.cancel);
        }
        // A cancelled tool call ends its wait for the provider and answers
        // with its failure result, sent before the transport goes.
        for (const auto& cancel : cancels) {
            cancel->emit(asio::cancellation_type::terminal);
        }
        if (!self->calls.empty()) {
            self->callsEnded.emplace(self->executor, std::chrono::steady_clock::now() + cancelledCallsLimit);
            std::error_code woken;
            co_await self->callsEnded->async_wait(asio::redirect_error(asio::use_awaitable, woken));
            self->callsEnded.reset();
            for (auto& [key, call] : self->calls) {
                self->answerWithStoppingError(call);
            }
        }
        self->stopped = true;
        if (auto target = std::move(self->transport)) {
            target->disconnect();
        }
    }

    Expected<void, ProtocolError> notify(std::string method, json params) const {
        if (stopping || stopped || !transport) {
            return unexpected(ProtocolError{Kind::connectionClosed, std::nullopt});
        }
        json notification = {{"jsonrpc", "2.0"}, {"method", std::move(method)}};
        if (!params.is_null()) {
            notification["params"] = std::move(params);
        }
        return transport->send(notification);
    }

    Expected<void, std::string> start(const std::shared_ptr<State>& self, std::shared_ptr<SessionTransport> target) {
        if (!target) {
            return unexpected(std::string("No transport to start on"));
        }
        if (started || stopping || stopped) {
            return unexpected(std::string("The server has already been started"));
        }
        started = true;
        transport = target;
        target->attach([weakSelf = std::weak_ptr<State>(self)](json message) {
            if (auto strong = weakSelf.lock()) {
                strong->receive(std::move(message));
            }
        });
        return {};
    }
};

std::shared_ptr<Server> Server::make(asio::any_io_executor executor, ServerInfo info, nlohmann::json capabilities) {
    auto server = std::shared_ptr<Server>(new Server());
    server->state_ = std::make_shared<State>(std::move(executor), std::move(info), std::move(capabilities));
    return server;
}

void Server::setRequestHandler(std::string method, RequestHandler handler) {
    state_->handlers[std::move(method)] = std::move(handler);
}

asio::awaitable<std::optional<nlohmann::json>> Server::handleMessage(nlohmann::json message) {
    const auto state = state_;  // the frame holds it while a handler runs
    auto response = co_await state->respond(std::move(message));
    if (!response) {
        co_return std::nullopt;
    }
    co_return nlohmann::json::parse(response->text);
}

Expected<void, ProtocolError> Server::notify(std::string method, nlohmann::json params) {
    return state_->notify(std::move(method), std::move(params));
}

Expected<void, std::string> Server::start(std::shared_ptr<SessionTransport> transport) {
    return state_->start(state_, std::move(transport));
}

asio::awaitable<void> Server::stop() { return State::stop(state_); }

ProtocolError Server::stoppingError() {
    return ProtocolError{ProtocolError::Kind::internalError, "The MCP HTTP server is stopping."};
}

}  // namespace orvanta::platform::mcp
