#pragma once
// An event loop that runs until a condition holds, with the shared private
// folder and environment helpers, for tests of the local service connection.

#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

#include <chrono>
#include <functional>

namespace orvanta::testing {

using testing_support::ScopedEnvironment;
using testing_support::TemporaryFolder;

// Runs the loop until `done` holds; false when it did not within `limit`.
inline bool runUntil(asio::io_context& io, const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        io.restart();
        io.run_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Lets the loop run for a while, for checking that something does not happen.
inline void runFor(asio::io_context& io, std::chrono::milliseconds duration) {
    io.restart();
    io.run_for(duration);
}

}  // namespace orvanta::testing
