// orvanta-mcp-server: the tray application. Serves the MCP endpoint on
// 127.0.0.1:8723/mcp (ORVANTA_MCP_PORT or a moved port otherwise) and the
// local service the companion application connects to.
//
// Threads: this one is the main thread (Qt's event loop: the tray, the
// delegate, the status model); the one event loop (platform/EventLoop.h)
// runs the endpoint, the local service and the companion link. Neither
// waits for the other. SIGTERM, SIGINT and SIGHUP take the same quit road as
// the menu.

#include <QApplication>
#include <QCoreApplication>

#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Qt/ApplicationEvents.h"
#include "app/Qt/CommandLine.h"
#include "app/Qt/OrvantaMCPServerApp.h"
#include "app/Qt/QtMainThread.h"
#include "app/Qt/TerminationSignals.h"
#include "app/Qt/WindowSystem.h"
#include "app/ServiceHostLink.h"
#include "platform/BuildInfo.h"
#include "platform/EventLoop.h"
#include "platform/OpenFileLimit.h"

namespace {

using namespace orvanta;

// The arguments a Qt application is made with. Qt keeps argc and argv for
// the application's whole life and takes its own options out of them.
class QtArgumentVector {
public:
    explicit QtArgumentVector(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
        for (auto& argument : arguments_) {
            pointers_.push_back(argument.data());
        }
        count_ = static_cast<int>(pointers_.size());
        pointers_.push_back(nullptr);
    }
    QtArgumentVector(const QtArgumentVector&) = delete;
    QtArgumentVector& operator=(const QtArgumentVector&) = delete;

    int& count() { return count_; }
    char** values() { return pointers_.data(); }

private:
    std::vector<std::string> arguments_;
    std::vector<char*> pointers_;
    int count_ = 0;
};

// A window system that cannot be used makes the application headless: the
// endpoint and the local service are served all the same.
std::unique_ptr<QCoreApplication> makeApplication(QtArgumentVector& arguments, bool windowSystem) {
    if (!windowSystem) {
        return std::make_unique<QCoreApplication>(arguments.count(), arguments.values());
    }
    auto gui = std::make_unique<QApplication>(arguments.count(), arguments.values());
    gui->setQuitOnLastWindowClosed(false);
    return gui;
}

}  // namespace

int main(int argc, char** argv) {
    TerminationSignals::block();  // before any thread starts, so every thread inherits it
    std::signal(SIGPIPE, SIG_IGN);
    // --help, --version and mistakes are answered before anything is probed,
    // opened or written.
    const auto commandLine = parseCommandLine(argumentList(argc, argv));
    if (const auto status = answerCommandLine(commandLine, std::cout, std::cerr)) {
        return *status;
    }
    platform::raiseOpenFileLimit();  // one descriptor per MCP connection

    // Chosen once, and given to Qt as its own -platform and -display. Why
    // none can be used is not logged here but by OrvantaMCPServerApp, once
    // the launch goes on: a copy that ends because another runs says only
    // that.
    const auto windowSystem = probeWindowSystem(commandLine.windowSystem);
    QtArgumentVector qtArguments(argumentsForQt(commandLine, windowSystem));
    const auto application = makeApplication(qtArguments, windowSystem.has_value());
    releaseWindowSystemProbe();
    QCoreApplication::setApplicationName(QString::fromUtf8(platform::build::applicationName));
    if (windowSystem) {
        explainExitByWindowSystem();
    }

    QtMainThread mainThread;
    platform::EventLoop loop;
    ServiceHostLink link(loop.executor());
    ApplicationEvents events;
    const int status = [&] {
        OrvantaMCPServerApp app({.loop = loop.executor(),
                                 .mainThread = mainThread,
                                 .link = link,
                                 .events = events,
                                 .windowSystemProblem = windowSystem ? std::nullopt
                                                                     : std::optional(windowSystem.error())});
        return app.run();
    }();
    // The endpoint has stopped. Once the loop has stopped no other thread
    // touches the local service, so the link may release it here, on the
    // main thread: its socket file is removed as it goes.
    loop.stop();
    return status;
}
