#pragma once
// Drives one server with MCP tool calls: a number of sessions, each called
// over a number of keep-alive connections with one call in flight per
// connection (a closed loop), spread over a few client threads. Calls run
// for a warm-up, then for a measured window in which every call's latency
// and the server's CPU time are recorded.

#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "bench/MCPExchange.h"
#include "bench/ServerAddress.h"
#include "bench/ServerProcess.h"

namespace orvanta::bench {

struct LoadPlan {
    ToolCall call;
    int sessions = 1;
    int connectionsPerSession = 1;
    int threads = 1;
    std::chrono::milliseconds warmup{1000};
    // The measured window; with a call budget, the most it may last.
    std::chrono::milliseconds window{5000};
    // When not 0, the window ends once this many calls were measured.
    std::uint64_t callBudget = 0;
    // Called from the measuring thread about every 20 ms with the calls measured so far.
    std::function<void(std::uint64_t measuredCalls)> sample;
};

struct LoadOutcome {
    std::uint64_t calls = 0;
    double seconds = 0;
    double serverCPUSeconds = 0;
    std::vector<std::uint32_t> latencies;  // nanoseconds, sorted

    [[nodiscard]] double callsPerSecond() const;
    [[nodiscard]] double serverCPUSecondsPerCall() const;
    // The q-quantile (0 < q <= 1) of the latencies in seconds, nearest rank.
    [[nodiscard]] double latency(double quantile) const;
};

// Throws with the first failure any connection met: a load with errors
// measures nothing.
LoadOutcome runLoad(const ServerAddress& address, const ServerProcess& server, const LoadPlan& plan);

// Opens a session, calls each benchmark tool once and ends the session:
// the results by tool name, each checked in full.
nlohmann::json captureToolResults(const ServerAddress& address);

// Opens `count` sessions over `connections` connections and leaves them
// open and idle; the connections are closed.
std::vector<MCPSession> openIdleSessions(const ServerAddress& address, int count, int connections);

}  // namespace orvanta::bench
