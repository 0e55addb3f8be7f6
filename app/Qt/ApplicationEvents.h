#pragma once
// The process as the application meets it, in one Qt object: the
// termination signals, this copy's place among the running copies and
// whether the desktop offers a tray, reported as Qt signals on the main
// thread.

#include <QObject>
#include <QTimer>

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Qt/StatusNotifierHostWatch.h"
#include "app/Qt/TerminationSignals.h"
#include "app/Qt/TrayRoad.h"
#include "platform/RunningCopies.h"

namespace orvanta {

class ApplicationEvents final : public QObject {
    Q_OBJECT

public:
    // Listens for the termination signals (TerminationSignals::block() must
    // have run before any thread started) and announces this copy among the
    // running copies; a copy that cannot announce itself logs why and runs
    // on, alone as far as it knows.
    ApplicationEvents();

    // The other running copies of the server application, those of an
    // earlier version that kept its locks elsewhere included.
    [[nodiscard]] std::vector<platform::RunningCopy> otherCopies() const;
    // Tells the other copies where this copy's endpoint listens, or that it
    // does not; a failure is logged.
    void recordEndpoint(const std::optional<std::string>& url);

    // From now on, follows whether the desktop offers a tray: reports it
    // at once and at every change. A status-notifier tray on the session
    // bus is noticed as it comes and goes; an X11 tray host that starts
    // after us within `interval` (Qt tells of none).
    void watchTray(std::chrono::milliseconds interval = std::chrono::seconds(1));

    // The road the tray item takes now: the status-notifier item while a
    // status-notifier tray is on the bus, else XEmbed once Qt has settled on
    // it. Valid once watchTray() has run.
    [[nodiscard]] TrayRoad trayRoad() const;

signals:
    void terminationRequested(int signal);
    void trayAvailabilityChanged(bool available);
    // trayRoad() changed; comes before the trayAvailabilityChanged of the
    // same change.
    void trayRoadChanged(TrayRoad road);

private:
    void checkTray();
    [[nodiscard]] bool xembedTrayAvailable();

    TerminationSignals terminationSignals_;
    std::optional<platform::RunningCopies> runningCopies_;
    QTimer trayPoll_;
    std::optional<bool> trayAvailable_;
    std::unique_ptr<StatusNotifierHostWatch> notifierHosts_;
    // Whether Qt's QSystemTrayIcon docks by XEmbed; unknown until Qt has
    // looked (see xembedTrayAvailable).
    std::optional<bool> qtTrayOnXEmbed_;
    TrayRoad road_ = TrayRoad::none;
};

}  // namespace orvanta
