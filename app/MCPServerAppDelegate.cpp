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

// What the launch coroutine needs, taken from the delegate when it starts.
struct MCPServerAppDelegate::Launch {
    std::shared_ptr<MCPEndpointController> endpoint;
    CompanionLink& link;
    platform::MainThreadExecutor& mainThread;
    MCPServerStatusModel& model;
    std::function<void(const std::string&)> writeError;
    std::function<void()> terminate;
};

void MCPServerAppDelegate::startServiceListener() {
    auto launch = [launch = Launch{endpoint_, dependencies_.link, dependencies_.mainThread, dependencies_.model,
                                   dependencies_.writeError, dependencies_.terminate}]() mutable {
        return launchOnLoop(std::move(launch));
    };
    asio::co_spawn(dependencies_.loop, std::move(launch), asio::detached);
}

asio::awaitable<void> MCPServerAppDelegate::launchOnLoop(Launch launch) {
    auto& mainThread = launch.mainThread;
    auto& link = launch.link;
    if (auto listening = link.listen(std::make_shared<MCPServerRequestHandler>(launch.endpoint)); !listening) {
        mainThread.post([writeError = std::move(launch.writeError), terminate = std::move(launch.terminate),
                         error = std::move(listening).error()] {
            writeError(error);
            terminate();
        });
        co_return;
    }
    link.watchConnectionCounts([&mainThread, &model = launch.model](std::int64_t count) {
        mainThread.post([&model, count] { model.setActiveConnections(count); });
    });
    // The local service already answers while this bind is under way.
    co_await launch.endpoint->start(link.appClient());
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
