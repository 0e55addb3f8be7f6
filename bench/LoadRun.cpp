/*
 * Runs coroutine clients on asio io_contexts and turns their calls into a LoadOutcome. runLoad
 * opens the sessions and spawns one callLoop per connection, round-robin over one io_context per
 * thread. The calling thread then drives the phases in 20 ms sleeps: it waits until every
 * connection has checked its first answer, warms up, switches to measuring, and finally sets done.
 * Connections and the measuring thread share a RunState whose phase any of them may set to done.
 * The first failure recorded there is rethrown after the threads join, and sessions are ended only
 * after a run without failure.
 */
#include "bench/LoadRun.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace orvanta::bench {

namespace {

using Clock = std::chrono::steady_clock;

// The phase moves only forward; done ends every loop, and fail() can set it from any thread.
enum class Phase { warmingUp, measuring, done };

// What the connections of one run share with the thread that measures.
struct RunState {
    std::atomic<Phase> phase{Phase::warmingUp};
    // Counts calls completed during measuring across all connections; the connection whose call
    // reaches callBudget ends the run.
    std::atomic<std::uint64_t> measuredCalls{0};
    std::atomic<int> ready{0};
    std::atomic<int> finished{0};
    // Written before any coroutine starts and only read afterwards, so it needs no atomic.
    std::uint64_t callBudget = 0;
    std::mutex failureMutex;
    std::string failure;

    // Keeps only the first reason, under the mutex, so later failures on other connections cannot
    // overwrite the cause. Setting done then stops every loop.
    void fail(const std::string& why) {
        {
            const std::lock_guard lock(failureMutex);
            if (failure.empty()) {
                failure = why;
            }
        }
        phase = Phase::done;
    }
};

// Request ids are unique within a session: each of its connections counts
// up from its own `firstID`.
asio::awaitable<void> callLoop(const ServerAddress& address, const MCPSession& session, const ToolCall& call,
                               std::int64_t firstID, RunState& state, std::vector<std::uint32_t>& latencies) {
    try {
        auto connection = co_await HTTPClientConnection::connect(address.endpoint);
        ToolCallRequest request(address, session, call);
        std::int64_t id = firstID;
        // The first answer of each connection is checked in full.
        const std::string_view first = request.withID(id);
        checkedToolResult(co_await connection->exchange(first), id);
        // runLoad waits for this count to reach the number of connections before it starts the
        // warm-up.
        ++state.ready;
        // A call that completes after done was set is not recorded, because the phase is no longer
        // measuring when it is checked.
        while (state.phase.load(std::memory_order_relaxed) != Phase::done) {
            ++id;
            // The timed span covers building the request bytes, writing them and reading the whole
            // answer.
            const auto started = Clock::now();
            const std::string_view bytes = request.withID(id);
            const HTTPAnswer& answer = co_await connection->exchange(bytes);
            const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started);
            // Later answers get only the cheap endsWithResult check; the full parse runs only on a
            // miss, to produce the reason.
            if (!endsWithResult(answer)) {
                checkedToolResult(answer, id);  // throws with what is wrong
                throw std::runtime_error("a call was answered without its result");
            }
            if (state.phase.load(std::memory_order_relaxed) == Phase::measuring) {
                // Stored as nanoseconds in 32 bits and clamped at the type's maximum, so any call
                // longer than about 4.29 s is recorded as about 4.29 s.
                latencies.push_back(static_cast<std::uint32_t>(
                    std::min<std::int64_t>(elapsed.count(), std::numeric_limits<std::uint32_t>::max())));
                // fetch_add returns the previous count, hence the +1. With a budget of 1000, the
                // connection whose call brings the count to 1000 sets done.
                const std::uint64_t measured = state.measuredCalls.fetch_add(1, std::memory_order_relaxed) + 1;
                if (state.callBudget != 0 && measured >= state.callBudget) {
                    state.phase = Phase::done;
                }
            }
        }
        connection->close();
    } catch (const std::exception& error) {
        state.fail(std::string("tools/call ") + call.name + ": " + error.what());
    }
    // Counted on both the normal and the failure path, so runLoad's wait for finished connections
    // ends even after an error.
    ++state.finished;
}

// Each coroutine opens the sessions at indices first, first+step and so on over its own
// connection, so no two coroutines write the same slot.
asio::awaitable<void> openSessions(const ServerAddress& address, std::vector<MCPSession>& sessions,
                                   std::size_t first, std::size_t step, RunState& state) {
    try {
        auto connection = co_await HTTPClientConnection::connect(address.endpoint);
        for (std::size_t index = first; index < sessions.size(); index += step) {
            sessions[index] = co_await openSession(*connection, address);
        }
        connection->close();
    } catch (const std::exception& error) {
        state.fail(std::string("opening a session: ") + error.what());
    }
}

asio::awaitable<void> endSessions(const ServerAddress& address, const std::vector<MCPSession>& sessions,
                                  RunState& state) {
    try {
        auto connection = co_await HTTPClientConnection::connect(address.endpoint);
        for (const auto& session : sessions) {
            co_await endSession(*connection, address, session);
        }
        connection->close();
    } catch (const std::exception& error) {
        state.fail(std::string("ending a session: ") + error.what());
    }
}

// Every tool call reuses id 1, since each waits for its own answer before the next is sent.
asio::awaitable<void> capture(const ServerAddress& address, nlohmann::json& results, RunState& state) {
    try {
        auto connection = co_await HTTPClientConnection::connect(address.endpoint);
        const MCPSession session = co_await openSession(*connection, address);
        for (const ToolCall& call : benchmarkToolCalls()) {
            ToolCallRequest request(address, session, call);
            const std::string_view bytes = request.withID(1);
            results[call.name] = checkedToolResult(co_await connection->exchange(bytes), 1);
        }
        co_await endSession(*connection, address, session);
        connection->close();
    } catch (const std::exception& error) {
        state.fail(std::string("capturing the tool results: ") + error.what());
    }
}

// All coroutines run on one single-threaded io_context, so they interleave only at co_await
// points. The step is clamped to between 1 and count: with count 10 and connections 4, coroutine 0
// opens sessions 0, 4 and 8, and coroutine 3 opens 3 and 7.
std::vector<MCPSession> openSessionsOver(const ServerAddress& address, int count, int connections) {
    RunState state;
    std::vector<MCPSession> sessions(static_cast<std::size_t>(count));
    asio::io_context context(1);
    const auto step = static_cast<std::size_t>(std::clamp(connections, 1, std::max(count, 1)));
    for (std::size_t first = 0; first < step; ++first) {
        asio::co_spawn(context, openSessions(address, sessions, first, step, state), asio::detached);
    }
    context.run();
    if (!state.failure.empty()) {
        throw std::runtime_error(state.failure);
    }
    return sessions;
}

}  // namespace

// Returns zero when no time was measured instead of dividing by zero.
double LoadOutcome::callsPerSecond() const { return seconds > 0 ? static_cast<double>(calls) / seconds : 0; }

double LoadOutcome::serverCPUSecondsPerCall() const {
    return calls > 0 ? serverCPUSeconds / static_cast<double>(calls) : 0;
}

// Nearest rank on the sorted latencies: with 100 latencies, q 0.5 gives rank 50 and q 0.25 rank
// 25, each an index one lower. The rank is clamped to at least 1 so a tiny q picks the smallest.
// Nanoseconds are scaled to seconds.
double LoadOutcome::latency(double quantile) const {
    if (latencies.empty()) {
        return 0;
    }
    const auto rank = static_cast<std::size_t>(std::ceil(quantile * static_cast<double>(latencies.size())));
    return static_cast<double>(latencies[std::clamp<std::size_t>(rank, 1, latencies.size()) - 1]) * 1e-9;
}

nlohmann::json captureToolResults(const ServerAddress& address) {
    RunState state;
    nlohmann::json results = nlohmann::json::object();
    asio::io_context context(1);
    asio::co_spawn(context, capture(address, results, state), asio::detached);
    context.run();
    if (!state.failure.empty()) {
        throw std::runtime_error(state.failure);
    }
    return results;
}

std::vector<MCPSession> openIdleSessions(const ServerAddress& address, int count, int connections) {
    return openSessionsOver(address, count, connections);
}

LoadOutcome runLoad(const ServerAddress& address, const ServerProcess& server, const LoadPlan& plan) {
    // One session per planned session, each opened over its own connection before any timing
    // starts.
    const std::vector<MCPSession> sessions = openSessionsOver(address, plan.sessions, plan.sessions);

    RunState state;
    state.callBudget = plan.callBudget;
    const int threadCount = std::max(1, plan.threads);
    // Connection i uses session i / connectionsPerSession and thread i % threads; with 2 sessions,
    // 3 connections each and 4 threads, connection 4 uses session 1 on thread 0.
    const int connectionCount = plan.sessions * plan.connectionsPerSession;
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    for (int index = 0; index < threadCount; ++index) {
        contexts.push_back(std::make_unique<asio::io_context>(1));
    }
    // One latency vector per connection, so coroutines on different threads never share one; they
    // are merged after the threads join.
    std::vector<std::vector<std::uint32_t>> latencies(static_cast<std::size_t>(connectionCount));
    for (int index = 0; index < connectionCount; ++index) {
        auto& context = *contexts[static_cast<std::size_t>(index % threadCount)];
        const auto& session = sessions[static_cast<std::size_t>(index / plan.connectionsPerSession)];
        // The connection's index within its session goes in the high 32 bits, so ids from
        // connections of one session never collide: the second connection starts at 2^32 + 1.
        const std::int64_t firstID = std::int64_t{index % plan.connectionsPerSession} << 32 | 1;
        asio::co_spawn(context,
                       callLoop(address, session, plan.call, firstID, state, latencies[static_cast<std::size_t>(index)]),
                       asio::detached);
    }
    std::vector<std::thread> threads;
    for (auto& context : contexts) {
        threads.emplace_back([&context] { context->run(); });
    }

    const auto pause = std::chrono::milliseconds(20);
    const auto readyBy = Clock::now() + std::chrono::seconds(30);
    // Waits at most 30 s for every connection's checked first call, and stops early if a failure
    // set done.
    while (state.ready < connectionCount && state.phase != Phase::done && Clock::now() < readyBy) {
        std::this_thread::sleep_for(pause);
    }
    if (state.ready < connectionCount) {
        state.fail("the connections were not ready within 30 s");
    }
    // The warm-up begins only once all connections are ready, and calls in it are not recorded.
    const auto warmEnd = Clock::now() + plan.warmup;
    while (state.phase != Phase::done && Clock::now() < warmEnd) {
        std::this_thread::sleep_for(pause);
    }

    LoadOutcome outcome;
    // Server CPU time and wall time are read around the window only, so the work of the warm-up is
    // excluded.
    const double cpuBefore = server.cpuSeconds();
    const auto started = Clock::now();
    Phase expected = Phase::warmingUp;
    // compare_exchange keeps a done set by a failure during the warm-up from being turned back
    // into measuring.
    state.phase.compare_exchange_strong(expected, Phase::measuring);
    while (state.phase != Phase::done && Clock::now() - started < plan.window) {
        std::this_thread::sleep_for(pause);
        if (plan.sample) {
            plan.sample(state.measuredCalls.load());
        }
    }
    // Set unconditionally so that the end of the window also stops connections that are still
    // calling.
    state.phase = Phase::done;
    const auto ended = Clock::now();
    outcome.serverCPUSeconds = server.cpuSeconds() - cpuBefore;
    outcome.seconds = std::chrono::duration<double>(ended - started).count();

    // Every connection ends its call in flight; a server that stopped answering is given 10 s.
    const auto finishBy = Clock::now() + std::chrono::seconds(10);
    while (state.finished < connectionCount && Clock::now() < finishBy) {
        std::this_thread::sleep_for(pause);
    }
    // Stopping the contexts abandons the coroutines still waiting, which lets the joins below
    // return.
    if (state.finished < connectionCount) {
        state.fail("calls in flight were not answered within 10 s");
        for (auto& context : contexts) {
            context->stop();
        }
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Sessions are ended only after a clean run, on a fresh io_context because the per-thread ones
    // have finished.
    if (state.failure.empty()) {
        asio::io_context context(1);
        asio::co_spawn(context, endSessions(address, sessions, state), asio::detached);
        context.run();
    }
    if (!state.failure.empty()) {
        throw std::runtime_error(state.failure);
    }

    for (const auto& own : latencies) {
        outcome.latencies.insert(outcome.latencies.end(), own.begin(), own.end());
    }
    // Merged and sorted so latency() can pick by rank; calls is the number of recorded latencies.
    std::ranges::sort(outcome.latencies);
    outcome.calls = outcome.latencies.size();
    return outcome;
}

}  // namespace orvanta::bench
