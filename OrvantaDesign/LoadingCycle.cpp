/*
 * begin() picks typing or reduced mode, and advance() takes one step and returns the wait before
 * the next; message indices wrap around.
 */
#include "OrvantaDesign/LoadingCycle.h"

#include <utility>

namespace orvanta::design {

LoadingCycle::LoadingCycle(std::size_t messageCount, LoadingDurations durations,
                           std::function<int(std::size_t)> messageLength)
    : messageCount_(messageCount), durations_(durations), messageLength_(std::move(messageLength))
{
}

LoadingDuration LoadingCycle::begin(bool reduceMotion)
{
    if (reduceMotion) {
        phase_ = Phase::reduced;
        // INT_MAX makes the view's prefix show the whole message, however long it is.
        revealedCount_ = wholeMessage;
        return durations_.holdDuration + std::chrono::seconds(2);
    }
    return startTyping();
}

LoadingDuration LoadingCycle::advance()
{
    switch (phase_) {
    case Phase::reduced:
        nextMessage();
        return durations_.holdDuration + std::chrono::seconds(2);
    case Phase::typing:
        // E.g. length 3: begin shows 0, advances show 1, 2 and 3 with typing waits, and the next
        // call switches to holding.
        if (revealedCount_ < length_) {
            ++revealedCount_;
            return durations_.typingInterval;
        }
        phase_ = Phase::holding;
        return durations_.holdDuration;
    case Phase::holding:
        phase_ = Phase::erasing;
        revealedCount_ = length_;
        return durations_.erasingInterval;
    case Phase::erasing:
        if (revealedCount_ > 0) {
            --revealedCount_;
            return durations_.erasingInterval;
        }
        // Once the count reaches 0, the next message starts typing at once, with a typing wait.
        nextMessage();
        return startTyping();
    }
    return durations_.typingInterval;
}

LoadingDuration LoadingCycle::startTyping()
{
    if (messageIndex_ >= messageCount_) {
        messageIndex_ = 0;
    }
    phase_ = Phase::typing;
    length_ = messageLength_(messageIndex_);
    revealedCount_ = 0;
    return durations_.typingInterval;
}

void LoadingCycle::nextMessage()
{
    // Needs messageCount_ > 0, or the modulo divides by zero; the view checks hasMessages() before
    // begin().
    messageIndex_ = (messageIndex_ + 1) % messageCount_;
}

}  // namespace orvanta::design
