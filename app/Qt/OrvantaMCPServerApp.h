#pragma once
// The application's entry type: the delegate that owns the running system,
// the status model that the tray reads, and the desktop tray, which shows
// the tray item whenever the desktop offers a tray. Process events come
// from ApplicationEvents; the quit road is ApplicationTermination's. Main
// thread.

#include <asio/any_io_executor.hpp>

#include <memory>
#include <optional>
#include <string>

#include "app/CompanionLink.h"
#include "app/MCPServerAppDelegate.h"
#include "app/MCPServerStatusModel.h"
#include "app/Qt/ApplicationEvents.h"
#include "app/Qt/Tray/DesktopTray.h"
#include "app/StatusLog.h"
#include "platform/ApplicationTermination.h"
#include "platform/MainThreadExecutor.h"

namespace orvanta {

class OrvantaMCPServerApp {
public:
    struct Dependencies {
        asio::any_io_executor loop;
        platform::MainThreadExecutor& mainThread;
        CompanionLink& link;
        ApplicationEvents& events;
        // Why no window system can be used; then no tray is ever looked for.
        std::optional<std::string> windowSystemProblem;
    };

    explicit OrvantaMCPServerApp(Dependencies dependencies);

    // Launches, then runs Qt's main loop until the quit road has finished
    // (the endpoint stopped); returns the exit status.
    int run();

private:
    // Keeps this copy's running-copy record on the endpoint the model shows.
    void recordEndpoints();

    // Every lambda below that reaches another member is called only after
    // the constructor has finished, so the order of these members decides
    // only the order of their release.
    MCPServerAppDelegate appDelegate_;
    MCPServerStatusModel& model_;
    Dependencies dependencies_;
    platform::ApplicationTermination termination_;
    std::unique_ptr<DesktopTray> desktopTray_;
    std::unique_ptr<StatusLog> statusLog_;
    bool quitRequested_ = false;
    bool launchFailed_ = false;
    int endpointObserver_ = -1;
};

}  // namespace orvanta
