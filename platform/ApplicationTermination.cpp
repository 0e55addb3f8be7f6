/*
 * Runs the quit handshake: terminate() asks the delegate once, while pending_ blocks repeat
 * requests. An immediate "now" or a later true reply reaches exitOnce, which calls exit_ at most
 * once.
 */
#include "platform/ApplicationTermination.h"

namespace orvanta::platform {

ApplicationTermination::ApplicationTermination(std::function<TerminateReply()> shouldTerminate,
                                               std::function<void()> exit)
    : shouldTerminate_(std::move(shouldTerminate)), exit_(std::move(exit)) {}

void ApplicationTermination::terminate() {
    if (pending_ || exited_) {
        return;
    }
    pending_ = true;
    switch (shouldTerminate_()) {
    case TerminateReply::now: exitOnce(); break;
    case TerminateReply::cancel: pending_ = false; break;
    // "later" leaves pending_ set, so further terminate calls are ignored until
    // replyToApplicationShouldTerminate settles it.
    case TerminateReply::later: break;
    }
}

void ApplicationTermination::replyToApplicationShouldTerminate(bool shouldTerminate) {
    if (!pending_) {
        return;
    }
    if (shouldTerminate) {
        exitOnce();
    } else {
        pending_ = false;
    }
}

void ApplicationTermination::exitOnce() {
    if (!exited_) {
        exited_ = true;
        exit_();
    }
}

}  // namespace orvanta::platform
