#pragma once
// A server under measurement: a command line whose process prints its
// endpoint URL as the first line of its standard output and stops on
// SIGTERM. Its CPU time and memory are read from /proc while it runs, summed
// over the process and its descendants (a launcher and what it started).

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvanta::bench {

class ServerProcess {
public:
    // Starts the command (no shell: arguments are separated by spaces) with
    // its standard error appended to `logFile`, and waits for the URL.
    // Throws when the process ends or stays silent for 60 s.
    ServerProcess(std::vector<std::string> command, const std::filesystem::path& logFile);
    ~ServerProcess();

    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    [[nodiscard]] const std::string& url() const { return url_; }
    [[nodiscard]] pid_t pid() const { return pid_; }

    // User plus system CPU time of every thread so far, in seconds.
    [[nodiscard]] double cpuSeconds() const;
    // Resident memory now, and its peak so far, in bytes (the peak sums each
    // process's own peak: an upper bound when there are several).
    [[nodiscard]] double residentBytes() const;
    [[nodiscard]] double peakResidentBytes() const;

    // SIGTERM, then SIGKILL when it has not ended after 10 s.
    void stop();

private:
    [[nodiscard]] double statusBytes(std::string_view key) const;

    pid_t pid_ = -1;
    int output_ = -1;
    std::string url_;
    std::thread drain_;  // keeps reading standard output so the server never blocks on it
};

std::vector<std::string> splitCommand(std::string_view command);

// User plus system CPU time of every thread of a process (not of its
// children), in seconds, from /proc/PID/stat.
double processCPUSeconds(pid_t pid);
// A "Key:   N kB" line of /proc/PID/status, in bytes.
double processStatusBytes(pid_t pid, std::string_view key);

}  // namespace orvanta::bench
