#pragma once
// The loading view's cycle as a pure state machine: which message shows, how
// many of its characters, and how long to wait before the next step. The
// view applies a step, waits, then calls advance(); cancelling is simply not
// calling it again.
//
// Typing a message of n characters shows 0, 1, ..., n characters, each
// followed by a typing wait (n + 1 waits); then one hold; erasing shows n, ...,
// 0, each followed by an erasing wait (n + 1 waits); then the next message.
// With reduce motion every message shows whole and the next replaces it
// after the hold plus two seconds.

#include <chrono>
#include <climits>
#include <cstddef>
#include <functional>

namespace orvanta::design {

using LoadingDuration = std::chrono::milliseconds;

struct LoadingDurations {
    LoadingDuration typingInterval;
    LoadingDuration holdDuration;
    LoadingDuration erasingInterval;
};

class LoadingCycle {
public:
    // `messageLength` counts the characters of the message at an index, in
    // the current language.
    LoadingCycle(std::size_t messageCount, LoadingDurations durations, std::function<int(std::size_t)> messageLength);

    [[nodiscard]] bool hasMessages() const { return messageCount_ > 0; }
    [[nodiscard]] std::size_t messageIndex() const { return messageIndex_; }
    [[nodiscard]] int revealedCount() const { return revealedCount_; }

    // Starts (or restarts) the cycle with the current message, typed again
    // from the start; the first wait. Needs messages.
    LoadingDuration begin(bool reduceMotion);
    // Takes the next step after a wait; the wait that follows it.
    LoadingDuration advance();

    static constexpr int wholeMessage = INT_MAX;

private:
    enum class Phase { typing, holding, erasing, reduced };

    LoadingDuration startTyping();
    void nextMessage();

    std::size_t messageCount_;
    LoadingDurations durations_;
    std::function<int(std::size_t)> messageLength_;
    std::size_t messageIndex_ = 0;
    int revealedCount_ = 0;
    int length_ = 0;
    Phase phase_ = Phase::typing;
};

}  // namespace orvanta::design
