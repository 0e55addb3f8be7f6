// The MCP endpoint over fixture data, for black-box tests, benchmarks and
// trying the tools out without the companion application:
//
//     orvanta-endpoint-fixture --port N --data FILE [--deadline SECONDS]
//
// Serves the five tools on 127.0.0.1:N (0 picks a free port), prints the
// endpoint URL as its first line and runs until SIGINT or SIGTERM.
// --deadline replaces the read deadlines (75 s idle, 60 s for a head or a
// body byte) with SECONDS each, so that soak tests need seconds, not minutes.

#include <asio/co_spawn.hpp>
#include <asio/signal_set.hpp>
#include <asio/use_future.hpp>

#include <chrono>
#include <csignal>
#include <future>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "OrvantaMCPHost/Fixture/FixtureAppProvider.h"
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServer.h"
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServerConfiguration.h"
#include "OrvantaMCPHost/MCPHTTPServer/SessionServerFactory.h"
#include "OrvantaMCPHost/Tools/MCPToolRegistry.h"
#include "platform/EventLoop.h"
#include "platform/OpenFileLimit.h"

namespace {

constexpr std::string_view programName = "orvanta-endpoint-fixture";
constexpr std::string_view usage = "usage: orvanta-endpoint-fixture --port N --data FILE [--deadline SECONDS]";

struct Options {
    int port = 0;
    std::string dataFile;
    std::optional<std::chrono::seconds> deadline;
};

int fail(std::string_view message) {
    std::cerr << programName << ": " << message << '\n';
    return 1;
}

orvanta::Expected<Options, std::string> parseOptions(int argc, char** argv) {
    std::optional<int> port;
    std::optional<std::string> dataFile;
    std::optional<std::chrono::seconds> deadline;
    for (int index = 1; index < argc; ++index) {
        const std::string_view option = argv[index];
        if (option != "--port" && option != "--data" && option != "--deadline") {
            return orvanta::unexpected("unknown option \"" + std::string(option) + "\"\n" + std::string(usage));
        }
        if (index + 1 >= argc) {
            return orvanta::unexpected(std::string(option) + " needs a value\n" + std::string(usage));
        }
        const std::string_view value = argv[++index];
        if (option == "--port") {
            const auto number = orvanta::parseDecimalInteger(value);
            if (!number || *number < 0 || *number > 65535) {
                return orvanta::unexpected("the port must be a whole number from 0 to 65535, not \"" +
                                           std::string(value) + "\"");
            }
            port = static_cast<int>(*number);
        } else if (option == "--deadline") {
            const auto seconds = orvanta::parseDecimalInteger(value);
            if (!seconds || *seconds < 1 || *seconds > 3600) {
                return orvanta::unexpected("the deadline must be a whole number of seconds from 1 to 3600, not \"" +
                                           std::string(value) + "\"");
            }
            deadline = std::chrono::seconds(*seconds);
        } else {
            dataFile = std::string(value);
        }
    }
    if (!port || !dataFile) {
        return orvanta::unexpected(std::string(usage));
    }
    return Options{*port, *dataFile, deadline};
}

// Runs an operation on the loop and waits for it.
template <class T>
T await(orvanta::platform::EventLoop& loop, asio::awaitable<T> operation) {
    auto done = asio::co_spawn(
        loop.executor(),
        [operation = std::move(operation)]() mutable -> asio::awaitable<std::optional<T>> {
            co_return co_await std::move(operation);
        },
        asio::use_future);
    return std::move(*done.get());
}

void await(orvanta::platform::EventLoop& loop, asio::awaitable<void> operation) {
    asio::co_spawn(loop.executor(), std::move(operation), asio::use_future).get();
}

}  // namespace

int main(int argc, char** argv) {
    orvanta::platform::raiseOpenFileLimit();  // one descriptor per connection
    const auto options = parseOptions(argc, argv);
    if (!options) {
        return fail(options.error());
    }
    auto rules = orvanta::FixtureRules::load(options->dataFile);
    if (!rules) {
        return fail(rules.error());
    }

    // A vanished client must fail a write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    orvanta::platform::EventLoop loop;
    auto provider = std::make_shared<orvanta::FixtureAppProvider>(std::move(rules).value());
    // An explicit port is meant: no fallback to another one.
    auto configuration = orvanta::MCPHTTPServerConfiguration::forPort(options->port);
    configuration.fallbackPort = options->port;
    orvanta::platform::http::HTTPServerSettings http;
    if (options->deadline) {
        http.idleTimeout = http.headTimeout = http.bodyTimeout = *options->deadline;
    }
    auto server = orvanta::MCPHTTPServer::make(
        loop.executor(), configuration,
        orvanta::sessionServerFactory(orvanta::MCPToolRegistry::make(provider), loop.executor()),
        orvanta::platform::continuousClock(), http);

    const auto started = await(loop, server->start());
    if (!started) {
        loop.stop();
        return fail(started.error().errorDescription());
    }
    std::cout << started->endpoint.urlString() << std::endl;  // flushed: a parent reads it at once

    // The signal arrives on the loop; this thread only waits for it.
    std::promise<void> signalled;
    asio::signal_set signals(loop.executor(), SIGINT, SIGTERM);
    signals.async_wait([&signalled](const std::error_code&, int) { signalled.set_value(); });
    signalled.get_future().wait();

    await(loop, server->stop());
    loop.stop();
    return 0;
}
