#pragma once
// Owns the running system: at launch it keeps a single running copy,
// carries an earlier version's settings over, registers the launch agent,
// starts the local service and the endpoint and keeps the menu's connection
// count current; at quit it stops the endpoint before it lets the
// application end.
//
// Its operations are called on the main thread and its fields are touched
// only there. The endpoint and the local service live on the event loop:
// the delegate starts a launch coroutine and the stop there, and they post
// results back, so neither thread ever waits for the other. What runs on the
// loop holds the endpoint by shared ownership and the dependencies below by
// reference, never the delegate itself.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

#include "app/CompanionLink.h"
#include "app/MCPEndpointController.h"
#include "app/MCPServerStatusModel.h"
#include "platform/ApplicationTermination.h"
#include "platform/MainThreadExecutor.h"
#include "platform/RunningCopies.h"

namespace orvanta {

class MCPServerAppDelegate {
public:
    // `mainThread`, `model` and `link` outlive the event loop's work: their
    // owner stops the loop before it destroys them.
    struct Dependencies {
        asio::any_io_executor loop;
        platform::MainThreadExecutor& mainThread;
        MCPServerStatusModel& model;
        CompanionLink& link;
        MCPEndpointController::ServerFactory serverFactory;
        // The other running copies of this application.
        std::function<std::vector<platform::RunningCopy>()> otherCopies;
        // A normal quit request to another copy (SIGTERM).
        std::function<void(pid_t)> askToQuit;
        // Before the registration and the first bind, which read what it
        // carries over; a copy that ends because another runs carries nothing.
        std::function<void()> carryOverEarlierSettings;
        std::function<void()> registerLaunchAgent;
        // The shared application's terminate request and its answer to a
        // "later" termination reply.
        std::function<void()> terminate;
        std::function<void(bool)> replyToApplicationShouldTerminate;
        // Where the listener's start failure is written.
        std::function<void(const std::string&)> writeError;
        // Tests use a free fallback port.
        int fallbackPort = MCPHTTPServerConfiguration::defaultPort;
    };

    explicit MCPServerAppDelegate(Dependencies dependencies);

    void applicationDidFinishLaunching();
    [[nodiscard]] platform::TerminateReply applicationShouldTerminate();

    // True when launching may go on. Logs why this copy ends, or that it
    // asks the others to quit.
    bool ensureSingleInstance();
    // XPC_SERVICE_NAME is set, not empty and not "0"; read each time.
    [[nodiscard]] static bool isRunningAsLaunchAgent();
    // Starts the local service on the event loop and, once it listens, the
    // connection count and the endpoint; a service that cannot start ends
    // the launch in order (the error on standard error, then terminate).
    void startServiceListener();

    [[nodiscard]] const std::shared_ptr<MCPEndpointController>& endpoint() const { return endpoint_; }

private:
    struct Launch;
    // On the event loop: listen, follow the count, start the endpoint.
    static asio::awaitable<void> launchOnLoop(Launch launch);

    Dependencies dependencies_;
    std::shared_ptr<MCPEndpointController> endpoint_;
};

}  // namespace orvanta
