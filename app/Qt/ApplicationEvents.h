#pragma once
// The process as the application meets it, in one Qt object: the
// termination signals, this copy's place among the running copies and
// whether the desktop offers a tray, reported as Qt signals on the main
// thread.

#include <QObject>
#include <QTimer>

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <vector>

#include "app/Qt/TerminationSignals.h"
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

    // The other running copies of the server application by pid, those of
    // an earlier version that kept its locks elsewhere included.
    [[nodiscard]] std::vector<pid_t> otherCopies() const;

    // From now on, follows whether the desktop offers a tray: reports it
    // at once and at every change. A tray host that starts after us is
    // noticed within `interval`: Qt tells of none. (Qt 6.4 asks once, at
    // the first look, whether a D-Bus status-notifier host is there, so only
    // an X11 tray host that comes later is seen.)
    void watchTray(std::chrono::milliseconds interval = std::chrono::seconds(1));

signals:
    void terminationRequested(int signal);
    void trayAvailabilityChanged(bool available);

private:
    void checkTray();

    TerminationSignals terminationSignals_;
    std::optional<platform::RunningCopies> runningCopies_;
    QTimer trayPoll_;
    std::optional<bool> trayAvailable_;
};

}  // namespace orvanta
