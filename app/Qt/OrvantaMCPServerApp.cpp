#include "app/Qt/OrvantaMCPServerApp.h"

#include <QCoreApplication>

#include <signal.h>

#include <cstdlib>
#include <iostream>

#include "OrvantaMCPService/Registration/LaunchAgentRegistration.h"
#include "OrvantaMCPService/Versions/VersionText.h"
#include "app/DefaultServerFactory.h"
#include "app/EarlierSettings.h"
#include "app/ShellLog.h"

namespace orvanta {

OrvantaMCPServerApp::OrvantaMCPServerApp(Dependencies dependencies)
    : appDelegate_(MCPServerAppDelegate::Dependencies{
          .loop = dependencies.loop,
          .mainThread = dependencies.mainThread,
          .model = MCPServerStatusModel::shared(),
          .link = dependencies.link,
          .serverFactory = defaultServerFactory(dependencies.loop),
          .otherCopies = [&events = dependencies.events] { return events.otherCopies(); },
          .askToQuit = [](pid_t pid) { ::kill(pid, SIGTERM); },
          .carryOverEarlierSettings = &carryOverEarlierSettings,
          .registerLaunchAgent = [] { LaunchAgentRegistration::registerIfNeeded(); },
          // Through the main loop: a request made while launching arrives
          // once the loop runs.
          .terminate =
              [this] {
                  quitRequested_ = true;
                  dependencies_.mainThread.post([this] { termination_.terminate(); });
              },
          // The endpoint has stopped by then.
          .replyToApplicationShouldTerminate =
              [this](bool reply) {
                  dependencies_.events.recordEndpoint(std::nullopt);
                  termination_.replyToApplicationShouldTerminate(reply);
              },
          // A launch that could not open the local service ends with a
          // failure status once the quit road has run: whoever started this
          // copy must not read it as a clean quit.
          .writeError =
              [this](const std::string& text) {
                  std::cerr << text << std::endl;
                  launchFailed_ = true;
              },
      }),
      model_(MCPServerStatusModel::shared()),
      dependencies_(std::move(dependencies)),
      termination_([this] { return appDelegate_.applicationShouldTerminate(); }, [] { QCoreApplication::quit(); }) {
    QObject::connect(&dependencies_.events, &ApplicationEvents::terminationRequested,
                     [this](int) { termination_.terminate(); });
}

int OrvantaMCPServerApp::run() {
    appDelegate_.applicationDidFinishLaunching();
    if (!quitRequested_) {
        recordEndpoints();
    }
    // No tray for a copy that is quitting already (another one runs, and it
    // said so: nothing else is logged), nor without a window system.
    if (!quitRequested_ && !dependencies_.windowSystemProblem) {
        desktopTray_ = std::make_unique<DesktopTray>(model_, versionText(), [this] { termination_.terminate(); });
        // While no tray shows the menu, the log says what its status row would.
        QObject::connect(desktopTray_.get(), &DesktopTray::shownChanged, [this](bool shown) {
            statusLog_ = shown ? nullptr : std::make_unique<StatusLog>(model_);
        });
        desktopTray_->watch();
    } else if (!quitRequested_) {
        shellLog().info("No usable window system (%{public}s): serving without a tray icon.",
                        *dependencies_.windowSystemProblem);
        statusLog_ = std::make_unique<StatusLog>(model_);
    }
    const int status = QCoreApplication::exec();
    statusLog_.reset();
    desktopTray_.reset();
    model_.removeObserver(endpointObserver_);
    return launchFailed_ ? EXIT_FAILURE : status;
}

// Observes before the status log does, so a "Listening on" line in the log
// means the record says so too.
void OrvantaMCPServerApp::recordEndpoints() {
    endpointObserver_ = model_.addObserver([this](MCPServerStatusModel::Property property) {
        if (property == MCPServerStatusModel::Property::endpoint) {
            dependencies_.events.recordEndpoint(model_.endpoint());
        }
    });
}

}  // namespace orvanta
