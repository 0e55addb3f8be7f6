#include "platform/mcp/Server.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <exception>
#include <mutex>

#include "platform/mcp/JSONRPCCodec.h"
#include "platform/mcp/SessionTransport.h"
#include "platform/mcp/ValidationPipeline.h"

namespace orvanta::platform::mcp {

namespace {

using nlohmann::json;
using Kind = ProtocolError::Kind;
using Outcome = Expected<json, ProtocolError>;

json responseFor(const json& id, const Outcome& outcome) {
    json response = {{"jsonrpc", "2.0"}, {"id", canonicalRequestID(id)}};
    if (outcome) {
        response["result"] = *outcome;
    } else {
        response["error"] = outcome.error().toJSON();
    }
    return response;
}

bool isSupportedVersion(const json& version) {
    const auto& versions = supportedProtocolVersions();
    return version.is_string() &&
           std::find(versions.begin(), versions.end(), version.get<std::string>()) != versions.end();
}

}  // namespace

struct Server::State : std::enable_shared_from_this<State> {
    State(asio::any_io_executor executor, ServerInfo serverInfo, json serverCapabilities)
        : strand(asio::make_strand(std::move(executor))),
          info(std::move(serverInfo)),
          capabilities(serverCapabilities.is_object() ? std::move(serverCapabilities) : json::object()) {}

    asio::strand<asio::any_io_executor> strand;
    const ServerInfo info;
    const json capabilities;

    std::mutex handlersMutex;  // installed from any thread, read on the strand
    std::map<std::string, RequestHandler> handlers;

    // On the strand.
    bool initialized = false;
    bool started = false;
    bool stopped = false;
    std::shared_ptr<SessionTransport> transport;

    RequestHandler handlerFor(const std::string& method) {
        std::lock_guard lock(handlersMutex);
        const auto it = handlers.find(method);
        return it == handlers.end() ? RequestHandler() : it->second;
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
        const auto handler = handlerFor(method);
        if (!handler) {
            co_return unexpected(ProtocolError{Kind::methodNotFound, "Unknown method: " + method});
        }
        // A handler that throws must still leave its request answered.
        std::optional<std::string> failure;
        try {
            co_return co_await handler(std::move(params));
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "Unknown failure";
        }
        co_return unexpected(ProtocolError{Kind::internalError, std::move(failure)});
    }

    // The response of a request; nothing for a notification or a response.
    asio::awaitable<std::optional<json>> respond(json message) {
        if (classifyMessage(message) != MessageKind::request) {
            co_return std::nullopt;
        }
        const auto method = message["method"].get<std::string>();
        json params = json::object();
        if (const auto it = message.find("params"); it != message.end() && !it->is_null()) {
            params = std::move(*it);
        }
        const auto outcome = co_await outcomeFor(method, std::move(params));
        co_return responseFor(message["id"], outcome);
    }

    // One coroutine per message, so a slow handler holds up no other request.
    void receive(json message) {
        if (stopped) {
            return;
        }
        asio::co_spawn(strand, answer(shared_from_this(), std::move(message)), asio::detached);
    }

    static asio::awaitable<void> answer(std::shared_ptr<State> self, json message) {
        auto response = co_await self->respond(std::move(message));
        // The server may have stopped while the handler ran.
        if (!response || self->stopped || !self->transport) {
            co_return;
        }
        const auto target = self->transport;
        // A closed transport refuses; its client is gone, so nothing is lost.
        (void)co_await target->send(std::move(*response));
    }

    static asio::awaitable<std::optional<json>> respondOnStrand(std::shared_ptr<State> self, json message) {
        co_return co_await self->respond(std::move(message));
    }

    static asio::awaitable<Expected<void, ProtocolError>> notifyOnStrand(std::shared_ptr<State> self,
                                                                        std::string method, json params) {
        if (self->stopped || !self->transport) {
            co_return unexpected(ProtocolError{Kind::connectionClosed, std::nullopt});
        }
        const auto target = self->transport;
        json notification = {{"jsonrpc", "2.0"}, {"method", std::move(method)}};
        if (!params.is_null()) {
            notification["params"] = std::move(params);
        }
        co_return co_await target->send(std::move(notification));
    }

    static asio::awaitable<Expected<void, std::string>> startOnStrand(std::shared_ptr<State> self,
                                                                     std::shared_ptr<SessionTransport> target) {
        if (!target) {
            co_return unexpected(std::string("No transport to start on"));
        }
        if (self->started || self->stopped) {
            co_return unexpected(std::string("The server has already been started"));
        }
        self->started = true;
        self->transport = target;
        // Named, not a temporary inside the co_await: g++ 12 destroys such
        // temporaries twice.
        SessionTransport::MessageSink sink = [weakSelf = std::weak_ptr<State>(self)](json message) {
            if (auto strong = weakSelf.lock()) {
                asio::post(strong->strand, [strong, message = std::move(message)]() mutable {
                    strong->receive(std::move(message));
                });
            }
        };
        co_await target->attach(std::move(sink));
        if (self->stopped) {
            co_return unexpected(std::string("The server was stopped while starting"));
        }
        co_return Expected<void, std::string>{};
    }

    static asio::awaitable<void> stopOnStrand(std::shared_ptr<State> self) {
        // It never sends requests of its own, so there are none to fail.
        self->stopped = true;
        if (auto target = std::move(self->transport)) {
            co_await target->disconnect();
        }
    }
};

std::shared_ptr<Server> Server::make(asio::any_io_executor executor, ServerInfo info, nlohmann::json capabilities) {
    auto server = std::shared_ptr<Server>(new Server());
    server->state_ = std::make_shared<State>(std::move(executor), std::move(info), std::move(capabilities));
    return server;
}

void Server::setRequestHandler(std::string method, RequestHandler handler) {
    std::lock_guard lock(state_->handlersMutex);
    state_->handlers[std::move(method)] = std::move(handler);
}

// Plain coroutine functions, not lambda coroutines: g++ 12 mishandles the
// latter when spawned from inside another coroutine.
asio::awaitable<std::optional<nlohmann::json>> Server::handleMessage(nlohmann::json message) {
    co_return co_await asio::co_spawn(state_->strand, State::respondOnStrand(state_, std::move(message)),
                                      asio::use_awaitable);
}

asio::awaitable<Expected<void, ProtocolError>> Server::notify(std::string method, nlohmann::json params) {
    co_return co_await asio::co_spawn(
        state_->strand, State::notifyOnStrand(state_, std::move(method), std::move(params)), asio::use_awaitable);
}

asio::awaitable<Expected<void, std::string>> Server::start(std::shared_ptr<SessionTransport> transport) {
    co_return co_await asio::co_spawn(state_->strand, State::startOnStrand(state_, std::move(transport)),
                                      asio::use_awaitable);
}

asio::awaitable<void> Server::stop() {
    co_await asio::co_spawn(state_->strand, State::stopOnStrand(state_), asio::use_awaitable);
}

}  // namespace orvanta::platform::mcp
