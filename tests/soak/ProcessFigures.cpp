/*
 * Reads a process's open-descriptor count and resident memory from /proc and formats them,
 * alongside a 10 ms polling helper and a scale factor read from the environment, for the soak
 * tests.
 */
#include "tests/soak/ProcessFigures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace orvanta::testing {

ProcessFigures ProcessFigures::of(pid_t pid) {
    const std::string root = "/proc/" + std::to_string(pid);
    ProcessFigures figures;
    std::error_code error;
    // The error_code form never throws: if the directory is missing or unreadable, counting stops
    // and keeps the total so far.
    for (auto entry = std::filesystem::directory_iterator(root + "/fd", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        ++figures.descriptors;
    }
    std::ifstream status(root + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            // stod skips the spaces and stops at " kB", so "VmRSS: 2048 kB" gives 2.0 MiB.
            figures.residentMiB = std::stod(line.substr(6)) / 1024.0;  // "VmRSS:   1234 kB"
        }
    }
    return figures;
}

std::string ProcessFigures::text() const {
    std::ostringstream text;
    text.precision(1);
    text << std::fixed << descriptors << " fds, " << residentMiB << " MiB";
    return text.str();
}

bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // The condition is tested before the deadline, so one that already holds returns true even
        // with a zero limit.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int soakScale() {
    const char* text = std::getenv("ORVANTA_SOAK_SCALE");
    // atoi yields 0 for text that is not a number, and 0 or a negative value falls back to 1.
    const int scale = text ? std::atoi(text) : 1;
    return scale > 0 ? scale : 1;
}

}  // namespace orvanta::testing
