/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls of a callback on the Qt main loop. block() masks the
 * signals, the constructor opens a signalfd on the same set, and a socket notifier calls
 * readPending() whenever that descriptor is readable.
 */
#include "app/Qt/TerminationSignals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace orvanta {

namespace {

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);  // the terminal that started us was closed
    return set;
}

}  // namespace

void TerminationSignals::block() {
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    const sigset_t set = terminationSet();
    fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readPending(); });
    } else {
        // Without the descriptor the signals must at least end the process.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    // The notifier goes first, so Qt stops watching the descriptor before it is closed.
    notifier_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void TerminationSignals::readPending() {
    signalfd_siginfo info{};
    // The descriptor is non-blocking, so the loop ends once every queued signal has been read and
    // read() fails.
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        onSignal_(static_cast<int>(info.ssi_signo));
    }
}

}  // namespace orvanta
