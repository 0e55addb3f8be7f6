#pragma once
// A main thread made of a plain queue: whoever calls run…() is the main
// thread for that call. Used by tests, which drive it by hand.

#include "platform/MainThreadExecutor.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace orvanta::platform {

class QueuedMainThread final : public MainThreadExecutor {
public:
    void post(std::function<void()> work) override;

    // Runs everything queued now (and what that queues), returns how much ran.
    std::size_t runPending();
    // Runs queued work until `done` holds or `timeout` passes; true when done.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace orvanta::platform
