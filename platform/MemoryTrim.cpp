/*
 * Merges bursts of trim requests into one malloc_trim a second later on the caller's executor. An
 * atomic mark shared by every caller is set by the first call and cleared when its timer's owner
 * is destroyed.
 */
#include "platform/MemoryTrim.h"

#include <asio/steady_timer.hpp>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace orvanta::platform {

namespace {

constexpr auto trimDelay = std::chrono::seconds(1);
std::atomic<bool> trimScheduled{false};

// Clears the mark however the wait ends, also when its loop stops first.
struct ScheduledTrim {
    explicit ScheduledTrim(const asio::any_io_executor& loop) : timer(loop, trimDelay) {}
    ~ScheduledTrim() { trimScheduled = false; }
    ScheduledTrim(const ScheduledTrim&) = delete;
    ScheduledTrim& operator=(const ScheduledTrim&) = delete;
    asio::steady_timer timer;
};

}  // namespace

void trimMemorySoon(const asio::any_io_executor& loop) {
    // exchange sets the mark and returns its old value in one step, so of two racing callers only
    // one arms a timer.
    if (trimScheduled.exchange(true)) {
        return;
    }
    auto trim = std::make_shared<ScheduledTrim>(loop);
    // The handler holds the other reference to the timer's owner. Once the handler is gone the
    // mark clears, so the next call can arm a new timer.
    trim->timer.async_wait([trim](std::error_code error) {
        if (!error) {
            malloc_trim(0);
        }
    });
}

}  // namespace orvanta::platform
