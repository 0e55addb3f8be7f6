#pragma once
// The process as the application meets it, in one Qt object: the
// termination signals and this copy's place among the running copies,
// reported as Qt signals on the main thread. The tray is DesktopTray's.

#include <QObject>

#include <sys/types.h>

#include <optional>
#include <string>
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

    // The other running copies of the server application, those of an
    // earlier version that kept its locks elsewhere included.
    [[nodiscard]] std::vector<platform::RunningCopy> otherCopies() const;
    // Tells the other copies where this copy's endpoint listens, or that it
    // does not; a failure is logged.
    void recordEndpoint(const std::optional<std::string>& url);

signals:
    void terminationRequested(int signal);

private:
    TerminationSignals terminationSignals_;
    std::optional<platform::RunningCopies> runningCopies_;
};

}  // namespace orvanta
