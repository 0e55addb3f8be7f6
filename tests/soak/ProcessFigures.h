#pragma once
// What a running process holds, read from /proc: open descriptors and
// resident memory. The soak tests compare these before, during and after.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace orvanta::testing {

struct ProcessFigures {
    int descriptors = 0;
    double residentMiB = 0;

    static ProcessFigures of(pid_t pid);
    [[nodiscard]] std::string text() const;
};

// Polls `condition` until it holds or `limit` passes; whether it held.
bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// ORVANTA_SOAK_SCALE (default 1): how many times longer bench/soak runs.
int soakScale();

}  // namespace orvanta::testing
