#include "app/MCPServerAppDelegate.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <cstdlib>
#include <string_view>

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
    startServiceListener();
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

void MCPServerAppDelegate::startServiceListener() {
    auto launch = [this]() -> asio::awaitable<void> { co_await launchOnLoop(); };
    asio::co_spawn(dependencies_.loop, std::move(launch), asio::detached);
}

asio::awaitable<void> MCPServerAppDelegate::launchOnLoop() {
    auto& mainThread = dependencies_.mainThread;
    auto& link = dependencies_.link;
    if (auto listening = link.listen(std::make_shared<MCPServerRequestHandler>(endpoint_)); !listening) {
        mainThread.post([this, error = std::move(listening).error()] {
            dependencies_.writeError(error);
            dependencies_.terminate();
        });
        co_return;
    }
    link.watchConnectionCounts([&mainThread, &model = dependencies_.model](std::int64_t count) {
        mainThread.post([&model, count] { model.setActiveConnections(count); });
    });
    // The local service already answers while this bind is under way.
    co_await endpoint_->start(link.appClient());
}

platform::TerminateReply MCPServerAppDelegate::applicationShouldTerminate() {
    dependencies_.link.stopWatchingConnectionCounts();
    auto stop = [endpoint = endpoint_, &mainThread = dependencies_.mainThread,
                 reply = dependencies_.replyToApplicationShouldTerminate]() -> asio::awaitable<void> {
        co_await endpoint->stop();
        mainThread.post([reply] { reply(true); });
    };
    asio::co_spawn(dependencies_.loop, std::move(stop), asio::detached);
    return platform::TerminateReply::later;
}

}  // namespace orvanta
