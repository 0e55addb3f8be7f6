#include "app/MCPServerAppDelegate.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <cstdlib>
#include <string_view>

#include "OrvantaMCPService/ServiceConstants.h"
#include "app/MCPServerRequestHandler.h"

namespace orvanta {

MCPServerAppDelegate::MCPServerAppDelegate(Dependencies dependencies)
    : dependencies_(std::move(dependencies)),
      endpoint_(std::make_shared<MCPEndpointController>(MCPEndpointController::Dependencies{
          .loop = dependencies_.loop,
          .serverFactory = dependencies_.serverFactory,
          .mainThread = dependencies_.mainThread,
          .model = dependencies_.model,
          .defaults = &platform::UserDefaults::standard,
          .fallbackPort = dependencies_.fallbackPort,
      })) {}

void MCPServerAppDelegate::applicationDidFinishLaunching() {
    if (!ensureSingleInstance()) {
        dependencies_.terminate();
        return;
    }
    dependencies_.registerLaunchAgent();
    if (!startServiceListener()) {
        return;
    }
    // The local service already answers while this bind is under way.
    auto start = [endpoint = endpoint_, client = dependencies_.link.appClient()]() -> asio::awaitable<void> {
        co_await endpoint->start(client);
    };
    asio::co_spawn(dependencies_.loop, std::move(start), asio::detached);
}

bool MCPServerAppDelegate::ensureSingleInstance() {
    const auto others = dependencies_.otherCopies();
    if (others.empty()) {
        return true;
    }
    if (!isRunningAsLaunchAgent()) {
        return false;
    }
    for (const pid_t other : others) {
        dependencies_.askToQuit(other);  // not waited for
    }
    return true;
}

bool MCPServerAppDelegate::isRunningAsLaunchAgent() {
    const char* name = std::getenv("XPC_SERVICE_NAME");
    return name != nullptr && *name != '\0' && std::string_view(name) != "0";
}

bool MCPServerAppDelegate::startServiceListener() {
    auto handler = std::make_shared<MCPServerRequestHandler>(endpoint_);
    if (const auto listening = dependencies_.link.listen(std::move(handler)); !listening) {
        dependencies_.writeError(listening.error());
        dependencies_.terminate();
        return false;
    }
    auto& mainThread = dependencies_.mainThread;
    auto& model = dependencies_.model;
    dependencies_.link.watchConnectionCounts([&mainThread, &model](std::int64_t count) {
        mainThread.post([&model, count] { model.setActiveConnections(count); });
    });
    countsWatched_ = true;
    return true;
}

platform::TerminateReply MCPServerAppDelegate::applicationShouldTerminate() {
    if (countsWatched_) {
        dependencies_.link.stopWatchingConnectionCounts();
        countsWatched_ = false;
    }
    auto stop = [endpoint = endpoint_, &mainThread = dependencies_.mainThread,
                 reply = dependencies_.replyToApplicationShouldTerminate]() -> asio::awaitable<void> {
        co_await endpoint->stop();
        mainThread.post([reply] { reply(true); });
    };
    asio::co_spawn(dependencies_.loop, std::move(stop), asio::detached);
    return platform::TerminateReply::later;
}

}  // namespace orvanta
