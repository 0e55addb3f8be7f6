// orvanta-mcp-server: the tray application. Serves the MCP endpoint on
// 127.0.0.1:8723/mcp (ORVANTA_MCP_PORT or a moved port otherwise) and the
// local service the companion application connects to.
//
// Threads: this one is the main thread (Qt's event loop: the tray, the
// delegate, the status model); the one event loop (platform/EventLoop.h)
// runs the endpoint, the local service and the companion link. Neither
// waits for the other.
// SIGTERM and SIGINT take the same quit road as the menu.

#include <QApplication>
#include <QCoreApplication>
#include <QSystemTrayIcon>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include <signal.h>

#include "OrvantaMCPService/LaunchAgentRegistration.h"
#include "OrvantaMCPService/VersionText.h"
#include "app/DefaultServerFactory.h"
#include "app/MCPServerAppDelegate.h"
#include "app/MCPServerStatusModel.h"
#include "app/Qt/QtMainThread.h"
#include "app/Qt/StatusTray.h"
#include "app/Qt/TerminationSignals.h"
#include "app/ServiceHostLink.h"
#include "platform/ApplicationTermination.h"
#include "platform/BuildInfo.h"
#include "platform/EventLoop.h"
#include "platform/InfoDictionary.h"
#include "platform/Log.h"
#include "platform/OpenFileLimit.h"
#include "platform/RunningCopies.h"

namespace {

using namespace orvanta;

const platform::Logger& appLog() {
    static const platform::Logger logger(std::string(platform::build::bundleIdentifier) + ".MCPServer",
                                         "MCPServerAppDelegate");
    return logger;
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Without any display the application makes no window-system object at all.
bool hasDisplay() {
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

std::optional<platform::RunningCopies> announceRunningCopy() {
    const auto identifier = platform::mainBundleString("CFBundleIdentifier").value_or("orvanta-mcp-server");
    auto folder = platform::RunningCopies::folderFor(identifier);
    if (!folder) {
        appLog().error("Could not look for other running copies: %{public}s", folder.error());
        return std::nullopt;
    }
    auto copies = platform::RunningCopies::announce(*folder);
    if (!copies) {
        appLog().error("Could not look for other running copies: %{public}s", copies.error());
        return std::nullopt;
    }
    return std::move(copies).value();
}

}  // namespace

int main(int argc, char** argv) {
    TerminationSignals::block();  // before any thread starts, so every thread inherits it
    std::signal(SIGPIPE, SIG_IGN);
    platform::raiseOpenFileLimit();  // one descriptor per MCP connection

    const bool display = hasDisplay();
    std::unique_ptr<QCoreApplication> application;
    if (display) {
        auto gui = std::make_unique<QApplication>(argc, argv);
        gui->setQuitOnLastWindowClosed(false);
        application = std::move(gui);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("OrvantaMCPServer"));

    QtMainThread mainThread;
    platform::EventLoop loop;
    auto& model = MCPServerStatusModel::shared();
    auto runningCopies = announceRunningCopy();
    ServiceHostLink link(loop.executor());

    std::unique_ptr<platform::ApplicationTermination> termination;
    bool quitRequested = false;
    MCPServerAppDelegate delegate(MCPServerAppDelegate::Dependencies{
        .loop = loop.executor(),
        .mainThread = mainThread,
        .model = model,
        .link = link,
        .serverFactory = defaultServerFactory(loop.executor()),
        .otherCopies = [&] { return runningCopies ? runningCopies->others() : std::vector<pid_t>{}; },
        .askToQuit = [](pid_t pid) { ::kill(pid, SIGTERM); },
        .registerLaunchAgent = [] { LaunchAgentRegistration::registerIfNeeded(); },
        // Through the main loop: a request made while launching must
        // arrive once the loop runs.
        .terminate =
            [&] {
                quitRequested = true;
                mainThread.post([&] { termination->terminate(); });
            },
        .replyToApplicationShouldTerminate = [&](bool reply) { termination->replyToApplicationShouldTerminate(reply); },
        .writeError = [](const std::string& text) { std::cerr << text << std::endl; },
    });
    termination = std::make_unique<platform::ApplicationTermination>(
        [&] { return delegate.applicationShouldTerminate(); }, [] { QCoreApplication::quit(); });
    TerminationSignals terminationSignals([&](int) { termination->terminate(); });

    delegate.applicationDidFinishLaunching();

    std::unique_ptr<StatusTray> tray;
    if (!quitRequested) {
        if (!display) {
            appLog().info("No display: serving without a tray icon.");
        } else if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            appLog().info("The desktop offers no tray: serving without a menu.");
        } else {
            tray = std::make_unique<StatusTray>(model, versionText(), [&] { termination->terminate(); });
            tray->show();
        }
    }

    const int status = application->exec();
    tray.reset();
    // The endpoint has stopped. The loop ends next; the local service goes
    // with the link (its socket file removed) when the link is destroyed.
    loop.stop();
    return status;
}
