/*
 * At launch, compares this copy against the other running copies. A hand-started copy logs why it
 * ends and terminates. A login-started copy sends each other copy a quit request and goes on
 * without waiting. The launch then carries settings over, registers the launch agent and spawns a
 * detached coroutine on the event loop that opens the local service, forwards connection counts to
 * the model through the main thread and starts the endpoint. Quitting spawns the endpoint's stop
 * on the loop and answers "later", replying true once the stop has finished.
 */
#include "app/MCPServerAppDelegate.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>


#include "app/MCPServerRequestHandler.h"
#include "app/ShellLog.h"
#include "app/StatusMenu.h"
#include "platform/AutostartAgentService.h"
#include "platform/BuildInfo.h"
#include "platform/Environment.h"

namespace orvanta {

namespace {

// "pid 4242, endpoint http://127.0.0.1:8723/mcp; pid 4343"
std::string describe(const std::vector<platform::RunningCopy>& copies) {
    // Appended piece by piece: see OrvantaMCPHost/Tools/ReportJSON.cpp on g++ 12's -Wrestrict.
    std::string text;
    // The first entry gets no separator because the text is still empty; an empty list yields an
    // empty string.
    for (const auto& copy : copies) {
        text += text.empty() ? "pid " : "; pid ";
        text += std::to_string(copy.pid);
        if (copy.endpoint) {
            text += ", endpoint ";
            text += *copy.endpoint;
        }
    }
    return text;
}

std::string pids(const std::vector<platform::RunningCopy>& copies) {
    // Appended piece by piece: see OrvantaMCPHost/Tools/ReportJSON.cpp on g++ 12's -Wrestrict.
    std::string text;
    for (const auto& copy : copies) {
        // Space-separated so the result can follow "kill" directly: pids 4242 and 4343 give "4242
        // 4343".
        text += text.empty() ? "" : " ";
        text += std::to_string(copy.pid);
    }
    return text;
}

// "Another copy of OrvantaMCPServer is running (pid 4242, endpoint …)"
std::string othersRunning(const std::vector<platform::RunningCopy>& others) {
    // Callers reach this only after ensureSingleInstance has returned on an empty list, so the
    // plural wording always means two or more.
    const bool one = others.size() == 1;
    // Appended piece by piece: see OrvantaMCPHost/Tools/ReportJSON.cpp on g++ 12's -Wrestrict.
    std::string text = one ? "Another copy of " : "Other copies of ";
    text += platform::build::applicationName;
    text += one ? " is running (" : " are running (";
    return text + describe(others) + ")";
}

// Why a copy started by hand ends, and how to end the one that runs instead.
// The running copy may show no menu (no window system, no tray), so its menu
// is named as one way only.
std::string endingMessage(const std::vector<platform::RunningCopy>& others) {
    const bool one = others.size() == 1;
    // With pids 4242 and 4343 this ends "To stop them, choose … in their menus, if they show one,
    // or run: kill 4242 4343".
    return othersRunning(others) + ", so this one ends. To stop " + (one ? "it" : "them") + ", choose " +
           quitTitle() + " in " + (one ? "its menu, if it shows one," : "their menus, if they show one,") +
           " or run: kill " + pids(others);
}

std::string takeOverMessage(const std::vector<platform::RunningCopy>& others) {
    return othersRunning(others) + " and this copy was started at login (" + std::string(platform::launchAgentVariable) + " is set): asking " +
           (others.size() == 1 ? "it" : "them") + " to quit; this copy takes over.";
}

}  // namespace

// dependencies_ is declared before endpoint_, so the controller's initializer reads the moved-in
// dependencies; reordering the fields would have it read an unconstructed member.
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
    // Returning before the next steps means an ending copy carries no settings over, registers
    // nothing and opens no service.
    if (!ensureSingleInstance()) {
        dependencies_.terminate();
        return;
    }
    // Settings come first because the registration and the first bind read what it carries over.
    dependencies_.carryOverEarlierSettings();
    dependencies_.registerLaunchAgent();
    startServiceListener();
}

bool MCPServerAppDelegate::ensureSingleInstance() {
    const auto others = dependencies_.otherCopies();
    if (others.empty()) {
        return true;
    }
    if (!isRunningAsLaunchAgent()) {
        shellLog().info("%{public}s", endingMessage(others));
        return false;
    }
    shellLog().info("%{public}s", takeOverMessage(others));
    // The others may still be running when this copy goes on to open its service.
    for (const auto& other : others) {
        dependencies_.askToQuit(other.pid);  // not waited for
    }
    return true;
}

bool MCPServerAppDelegate::isRunningAsLaunchAgent() {
    const auto name = platform::nonEmptyVariable(platform::launchAgentVariable);
    // An unset or empty variable, or "0", gives false; any other value, such as "1", gives true.
    return name && *name != "0";
}

// What the launch coroutine needs, taken from the delegate when it starts.
struct MCPServerAppDelegate::Launch {
    // Shared ownership keeps the controller alive for as long as the coroutine runs, independent
    // of the delegate.
    std::shared_ptr<MCPEndpointController> endpoint;
    // Held by reference; valid only because their owner stops the loop before destroying them.
    CompanionLink& link;
    platform::MainThreadExecutor& mainThread;
    MCPServerStatusModel& model;
    std::function<void(const std::string&)> writeError;
    std::function<void()> terminate;
};

void MCPServerAppDelegate::startServiceListener() {
    // The Launch is captured by value and the lambda is mutable so it can be moved into the
    // coroutine; the coroutine never refers to the delegate.
    auto launch = [launch = Launch{endpoint_, dependencies_.link, dependencies_.mainThread, dependencies_.model,
                                   dependencies_.writeError, dependencies_.terminate}]() mutable {
        return launchOnLoop(std::move(launch));
    };
    // Detached: nothing is reported back, so a failure must be handled inside the coroutine.
    asio::co_spawn(dependencies_.loop, std::move(launch), asio::detached);
}

asio::awaitable<void> MCPServerAppDelegate::launchOnLoop(Launch launch) {
    auto& mainThread = launch.mainThread;
    auto& link = launch.link;
    if (auto listening = link.listen(std::make_shared<MCPServerRequestHandler>(launch.endpoint)); !listening) {
        // Both callbacks are moved into the posted task, and the error is written before terminate
        // runs.
        mainThread.post([writeError = std::move(launch.writeError), terminate = std::move(launch.terminate),
                         error = std::move(listening).error()] {
            writeError(error);
            terminate();
        });
        co_return;
    }
    // Each count is posted to the main thread because the model may be touched only there.
    link.watchConnectionCounts([&mainThread, &model = launch.model](std::int64_t count) {
        mainThread.post([&model, count] { model.setActiveConnections(count); });
    });
    // The local service already answers while this bind is under way.
    co_await launch.endpoint->start(link.appClient());
}

platform::TerminateReply MCPServerAppDelegate::applicationShouldTerminate() {
    // Stopped first so no further count updates are posted once quitting has begun.
    dependencies_.link.stopWatchingConnectionCounts();
    auto stop = [endpoint = endpoint_, &mainThread = dependencies_.mainThread,
                 reply = dependencies_.replyToApplicationShouldTerminate]() -> asio::awaitable<void> {
        co_await endpoint->stop();
        // The reply is posted only after the stop has completed, so the application ends with the
        // endpoint already closed.
        mainThread.post([reply] { reply(true); });
    };
    asio::co_spawn(dependencies_.loop, std::move(stop), asio::detached);
    // The application waits for the posted reply(true) instead of ending now.
    return platform::TerminateReply::later;
}

}  // namespace orvanta
