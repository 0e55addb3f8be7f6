#pragma once
// The application's quit road: a request to terminate asks the delegate,
// which may answer "later" and reply once its own stop has finished; only
// then does the application end. All calls on the main thread.

#include <functional>

namespace orvanta::platform {

enum class TerminateReply { cancel = 0, now = 1, later = 2 };

class ApplicationTermination {
public:
    // `shouldTerminate` is the delegate's answer; `exit` ends the main loop.
    ApplicationTermination(std::function<TerminateReply()> shouldTerminate, std::function<void()> exit);

    // Asks to terminate (menu, signal, another copy). A request while one is
    // pending is ignored, so the delegate's stop runs once.
    void terminate();
    // The delegate's answer to a "later": true ends the application, false
    // keeps it running.
    void replyToApplicationShouldTerminate(bool shouldTerminate);

    [[nodiscard]] bool isTerminating() const { return pending_; }
    [[nodiscard]] bool hasExited() const { return exited_; }

private:
    void exitOnce();

    std::function<TerminateReply()> shouldTerminate_;
    std::function<void()> exit_;
    bool pending_ = false;
    bool exited_ = false;
};

}  // namespace orvanta::platform
