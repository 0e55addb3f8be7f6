#pragma once
// SIGTERM, SIGINT and SIGHUP as events of the main loop, so that a signal runs the
// same quit road as the menu: blocked in every thread (call block() before
// any thread starts) and read from a signalfd that Qt watches.

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace orvanta {

class TerminationSignals {
public:
    // Blocks SIGTERM, SIGINT and SIGHUP in the calling thread and every thread it
    // starts afterwards.
    static void block();

    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void readPending();

    int fd_ = -1;
    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace orvanta
