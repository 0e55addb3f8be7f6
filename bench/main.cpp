// Measures MCP servers side by side (see README.md): tool calls at three
// load shapes, in rounds that alternate the servers so drift on the machine
// hits them alike, then memory at rest, with many idle sessions and over a
// long run of calls. Prints one table of medians with ratios and targets.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "bench/BenchOptions.h"
#include "bench/ComparisonTable.h"
#include "bench/LoadRun.h"
#include "bench/ServerAddress.h"
#include "bench/ServerProcess.h"

namespace {

using namespace orvanta::bench;

// The process is held by unique_ptr because ServerProcess cannot be copied, which lets the vector
// in run move entries.
struct RunningServer {
    std::string name;
    std::unique_ptr<ServerProcess> process;
    ServerAddress address;
};

// The shape's connection count is sessions × connectionsPerSession; label() gives the row name,
// such as "list_apps, 16 connections" looked up at the end of run.
struct RateScenario {
    std::string tool;
    std::string shape;
    int sessions;
    int connectionsPerSession;

    [[nodiscard]] std::string label() const { return tool + ", " + shape; }
};

// Built once: two tools × three shapes gives six scenarios, in the order every round measures
// them.
const std::vector<RateScenario>& rateScenarios() {
    static const std::vector<RateScenario> scenarios = [] {
        std::vector<RateScenario> all;
        for (const std::string tool : {"list_apps", "run_details"}) {
            all.push_back({tool, "1 session", 1, 1});
            all.push_back({tool, "16 connections", 1, 16});
            all.push_back({tool, "16 sessions", 16, 1});
        }
        return all;
    }();
    return scenarios;
}

// The targets set for every server measured against the reference.
constexpr double throughputRatio = 12;
// Targets relative to the reference: calls/s at least 12 times as high and CPU per call at most
// 1/12 of its value.
constexpr double cpuRatio = 1.0 / 12;
// p50 of the one-connection shapes at most half the reference's p50.
constexpr double singleSessionLatencyRatio = 0.5;
// Absolute limits in bytes: 10 MiB at rest, 64 MiB with the idle sessions, 2 MiB of growth over
// the long run.
constexpr double idleResidentLimit = 10.0 * 1024 * 1024;
constexpr double idleSessionsResidentLimit = 64.0 * 1024 * 1024;
constexpr double flatGrowthLimit = 2.0 * 1024 * 1024;

// Each start() adds a sample to this row, and each server is started three times (rate rounds,
// idle sessions, long run), so each server gets three samples.
const std::string idleScenario = "idle after start";
const std::string idleFigure = "RSS";

void progress(const std::string& line) { std::cerr << "bench: " << line << std::endl; }

// Launches the server, parses its URL, waits a second and records its resident memory. If parsing
// throws, the unique_ptr stops the process as it unwinds.
RunningServer start(const ServerCommand& server, const BenchOptions& options, ComparisonTable& table) {
    auto process = std::make_unique<ServerProcess>(server.command, options.logDirectory / (server.name + ".log"));
    ServerAddress address = ServerAddress::parse(process->url());
    // What a started server holds before its first request.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    table.figure(idleScenario, idleFigure, Unit::mebibytes, Target{Target::Kind::valueAtMost, idleResidentLimit})
        .samples[server.name]
        .push_back(process->residentBytes());
    return {server.name, std::move(process), std::move(address)};
}

// Client threads never exceed the connection count: with 8 threads, "1 session" gets 1 and "16
// connections" gets 8. Seconds become milliseconds: a warmup of 2.5 gives 2500 ms.
LoadPlan ratePlan(const RateScenario& scenario, const BenchOptions& options) {
    LoadPlan plan;
    plan.call = benchmarkToolCall(scenario.tool);
    plan.sessions = scenario.sessions;
    plan.connectionsPerSession = scenario.connectionsPerSession;
    plan.threads = std::min(options.threads, scenario.sessions * scenario.connectionsPerSession);
    plan.warmup = std::chrono::milliseconds(static_cast<long>(options.warmup * 1000));
    plan.window = std::chrono::milliseconds(static_cast<long>(options.seconds * 1000));
    return plan;
}

// A just-in-time compiler optimises hot paths while the server runs: every
// server gets the same unrecorded warm-up on each tool before the first round.
void warmUp(const RunningServer& server, const BenchOptions& options) {
    // Only the "16 sessions" shape passes this test, so each server gets one warm-up run per tool.
    for (const auto& scenario : rateScenarios()) {
        if (scenario.sessions > 1) {
            LoadPlan plan = ratePlan(scenario, options);
            plan.warmup = std::chrono::milliseconds(0);
            // Two thirds of the measured window, but at least one second: 10 s gives 6666 ms and 1
            // s gives 1000 ms.
            plan.window = std::max(std::chrono::milliseconds(1000), 2 * plan.window / 3);
            runLoad(server.address, *server.process, plan);
        }
    }
    progress(server.name + " warmed up");
}

void measureRate(const RunningServer& server, const RateScenario& scenario, const BenchOptions& options,
                 ComparisonTable& table) {
    const LoadOutcome outcome = runLoad(server.address, *server.process, ratePlan(scenario, options));
    // Decides which target applies: concurrent shapes are judged on calls/s, the single-connection
    // shape on p50; CPU per call is judged in every shape.
    const bool concurrent = scenario.sessions * scenario.connectionsPerSession > 1;
    const std::string label = scenario.label();
    const auto record = [&](const std::string& name, Unit unit, double value, std::optional<Target> target) {
        table.figure(label, name, unit, target).samples[server.name].push_back(value);
    };
    record("calls/s", Unit::callsPerSecond, outcome.callsPerSecond(),
           concurrent ? std::optional(Target{Target::Kind::ratioAtLeast, throughputRatio}) : std::nullopt);
    record("p50", Unit::seconds, outcome.latency(0.5),
           concurrent ? std::nullopt : std::optional(Target{Target::Kind::ratioAtMost, singleSessionLatencyRatio}));
    record("p99", Unit::seconds, outcome.latency(0.99), std::nullopt);
    record("p999", Unit::seconds, outcome.latency(0.999), std::nullopt);
    record("server CPU/call", Unit::microseconds, outcome.serverCPUSecondsPerCall(),
           Target{Target::Kind::ratioAtMost, cpuRatio});

    // A live progress line: calls/s with no decimals, p50 in milliseconds, CPU per call in
    // microseconds.
    std::ostringstream line;
    line << std::fixed << std::setprecision(0) << label << " " << server.name << ": " << outcome.callsPerSecond()
         << " calls/s, p50 " << std::setprecision(3) << outcome.latency(0.5) * 1e3 << " ms, "
         << std::setprecision(1) << outcome.serverCPUSecondsPerCall() * 1e6 << " µs CPU/call";
    progress(line.str());
}

// Uses a fresh server so earlier load does not show in its memory. The growth is split evenly over
// the sessions: 1000 sessions and 20 MiB of growth give about 20 KiB each.
void measureIdleSessions(const ServerCommand& command, const BenchOptions& options, ComparisonTable& table) {
    RunningServer server = start(command, options, table);
    const double before = server.process->residentBytes();
    openIdleSessions(server.address, options.idleSessions, 16);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double after = server.process->residentBytes();
    const std::string label = std::to_string(options.idleSessions) + " idle sessions";
    table.figure(label, "RSS", Unit::mebibytes, Target{Target::Kind::valueAtMost, idleSessionsResidentLimit})
        .samples[command.name]
        .push_back(after);
    table.figure(label, "RSS per session", Unit::kibibytes).samples[command.name].push_back(
        (after - before) / options.idleSessions);
    progress(label + " " + command.name + ": " + std::to_string(static_cast<long>(after / 1024)) + " KiB");
    server.process->stop();
}

// Measures a fresh server under one long run of list_apps calls, recording memory after a tenth of
// the calls, at the end and at its peak, and the growth after the tenth.
void measureFlatMemory(const ServerCommand& command, const BenchOptions& options, ComparisonTable& table) {
    RunningServer server = start(command, options, table);
    const auto budget = static_cast<std::uint64_t>(options.flatCalls);
    double residentAtTenth = 0;
    double largestAfterTenth = 0;
    LoadPlan plan;
    plan.call = benchmarkToolCall("list_apps");
    plan.connectionsPerSession = 16;
    plan.threads = options.threads;
    plan.warmup = std::chrono::milliseconds(0);
    plan.window = std::chrono::minutes(5);
    plan.callBudget = budget;
    // Samples before a tenth of the budget are skipped: with 100000 calls, sampling starts at
    // 10000. A residentAtTenth of 0 means no sample yet.
    plan.sample = [&](std::uint64_t calls) {
        if (calls < budget / 10) {
            return;
        }
        const double resident = server.process->residentBytes();
        if (residentAtTenth == 0) {
            residentAtTenth = resident;
        }
        largestAfterTenth = std::max(largestAfterTenth, resident);
    };
    const LoadOutcome outcome = runLoad(server.address, *server.process, plan);
    const double atEnd = server.process->residentBytes();
    largestAfterTenth = std::max(largestAfterTenth, atEnd);
    // If the run never reached a tenth of the budget, the end value stands in as the baseline.
    if (residentAtTenth == 0) {
        residentAtTenth = atEnd;
    }
    // The progress line shows the calls actually made, while the table rows use the configured
    // count so that rows from different servers line up.
    const std::string label = "1 session, " + std::to_string(outcome.calls) + " calls";
    const std::string flatLabel = "1 session, " + std::to_string(options.flatCalls) + " calls";
    table.figure(flatLabel, "RSS after 10% of the calls", Unit::mebibytes).samples[command.name].push_back(
        residentAtTenth);
    table.figure(flatLabel, "RSS at the end", Unit::mebibytes).samples[command.name].push_back(atEnd);
    table.figure(flatLabel, "RSS growth after 10%", Unit::mebibytes, Target{Target::Kind::valueAtMost, flatGrowthLimit})
        .samples[command.name]
        .push_back(largestAfterTenth - residentAtTenth);
    table.figure(flatLabel, "peak RSS", Unit::mebibytes).samples[command.name].push_back(
        server.process->peakResidentBytes());
    progress(label + " " + command.name + ": RSS " + std::to_string(static_cast<long>(residentAtTenth / 1024)) +
             " -> " + std::to_string(static_cast<long>(atEnd / 1024)) + " KiB");
    server.process->stop();
}

// Starts every server, warms each one up, then runs the rounds. The servers are stopped before the
// memory phases, which start each server on its own.
int run(const BenchOptions& options) {
    std::vector<std::string> names;
    for (const auto& server : options.servers) {
        names.push_back(server.name);
    }
    ComparisonTable table(names, options.reference);

    std::vector<RunningServer> servers;
    for (const auto& command : options.servers) {
        servers.push_back(start(command, options, table));
        progress(command.name + " listens on " + servers.back().process->url());
        // Tool results are captured from the first server only, right after it starts.
        if (servers.size() == 1 && !options.answersFile.empty()) {
            std::ofstream(options.answersFile) << captureToolResults(servers.front().address).dump() << '\n';
            progress("tool results of " + command.name + " written to " + options.answersFile.string());
        }
    }

    for (const auto& server : servers) {
        warmUp(server, options);
    }
    for (int round = 0; round < options.rounds; ++round) {
        progress("round " + std::to_string(round + 1) + " of " + std::to_string(options.rounds));
        for (const auto& scenario : rateScenarios()) {
            for (std::size_t index = 0; index < servers.size(); ++index) {
                // Every other round the other server goes first.
                const std::size_t at = round % 2 == 0 ? index : servers.size() - 1 - index;
                measureRate(servers[at], scenario, options, table);
            }
        }
    }
    for (auto& server : servers) {
        table.figure("rate scenarios", "peak RSS", Unit::mebibytes).samples[server.name].push_back(
            server.process->peakResidentBytes());
        server.process->stop();
    }
    // Destroys the entries; each process is already stopped, so the destructors do nothing more.
    servers.clear();

    for (const auto& command : options.servers) {
        measureIdleSessions(command, options, table);
        measureFlatMemory(command, options, table);
    }

    std::cout << '\n';
    table.print(std::cout);
    if (!options.jsonFile.empty()) {
        nlohmann::json settings = {
            {"rounds", options.rounds},       {"seconds", options.seconds},
            {"warmup", options.warmup},       {"idleSessions", options.idleSessions},
            {"flatCalls", options.flatCalls}, {"clientThreads", options.threads},
        };
        nlohmann::json document = table.json();
        document["settings"] = std::move(settings);
        // Rejoins each command with single spaces, as splitCommand would have split it.
        for (const auto& server : options.servers) {
            std::string command;
            for (const auto& word : server.command) {
                command += (command.empty() ? "" : " ") + word;
            }
            document["commands"][server.name] = command;
        }
        std::ofstream(options.jsonFile) << document.dump(2) << '\n';
        std::cout << "\nwritten to " << options.jsonFile.string() << '\n';
    }
    // The ratio line is printed only when the first server is not the reference and its row has a
    // ratio.
    const std::string& first = options.servers.front().name;
    if (const Figure* figure = table.find("list_apps, 16 connections", "calls/s");
        figure != nullptr && first != options.reference) {
        if (const auto ratio = table.ratio(*figure, first)) {
            std::cout << "ratio " << first << "/" << options.reference << " calls/s (16 connections): " << std::fixed
                      << std::setprecision(2) << *ratio << std::endl;
        }
    }
    return 0;
}

}  // namespace

// Any exception, from option parsing to a failed server start, ends the run with its message and
// exit status 1.
int main(int argc, char** argv) {
    try {
        return run(BenchOptions::parse(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "orvanta-bench: " << error.what() << '\n';
        return 1;
    }
}
