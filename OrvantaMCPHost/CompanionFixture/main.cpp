// A stand-in companion application for end-to-end tests:
//
//     orvanta-companion-fixture --data FILE [--exit-on-eof]
//
// Connects to the server application's local service (in $XDG_RUNTIME_DIR,
// as the server places it), registers, and answers every request from the
// fixture rules in FILE (FixtureRules.h; "hang" and "disconnect" rules
// included). When the service is not there yet, or the connection is lost,
// it registers again every half second, for as long as it runs.
//
// Standard output, one line per event:
//     waiting for the application's socket (once: until it first
//         registers, it looks for the socket every half second and tries
//         only once the socket is there, without a word meanwhile)
//     registered | register failed: <sentence> | request <request JSON>
//     connection lost | disconnected (a "disconnect" rule dropped it)
// (request lines appear within 10 ms, with any other line at once).
// Standard input, one command per line, each answered with one line:
//     ping      -> ping ok | ping failed: <sentence>
//     port N    -> port <port> didFallBack <true|false> | port failed: <sentence>
//     info      -> info <version> | info unavailable
//     endpoint  -> endpoint <port> didFallBack <true|false> | endpoint unavailable
// Runs until SIGINT or SIGTERM, or with --exit-on-eof until its input ends.

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/signal_set.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "OrvantaMCPHost/CompanionFixture/LineReader.h"
#include "OrvantaMCPHost/Fixture/FixtureAppRequestHandler.h"
#include "OrvantaMCPService/Link/MCPServiceClient.h"
#include "OrvantaMCPService/Records/ServiceConstants.h"
#include "platform/LoopEvent.h"
#include "platform/service/ServiceSocketPath.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view programName = "orvanta-companion-fixture";
constexpr std::string_view usage = "usage: orvanta-companion-fixture --data FILE [--exit-on-eof]";
constexpr auto retryInterval = 500ms;
constexpr auto flushDelay = 10ms;
constexpr auto tuple = asio::experimental::as_tuple(asio::use_awaitable);

struct Options {
    std::string dataFile;
    bool exitOnEOF = false;
};

orvanta::Expected<Options, std::string> parseOptions(int argc, char** argv) {
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string_view option = argv[index];
        if (option == "--exit-on-eof") {
            options.exitOnEOF = true;
        } else if (option == "--data" && index + 1 < argc) {
            options.dataFile = argv[++index];
        } else {
            return orvanta::unexpected("unknown or incomplete option \"" + std::string(option) + "\"\n" +
                                       std::string(usage));
        }
    }
    if (options.dataFile.empty()) {
        return orvanta::unexpected(std::string(usage));
    }
    return options;
}

void say(const std::string& line) {
    std::cout << line << std::endl;  // flushed: a parent reads each line as it comes
}

std::string endpointText(const orvanta::MCPServiceClient::Endpoint& endpoint) {
    return std::to_string(endpoint.port) + " didFallBack " + (endpoint.didFallBack ? "true" : "false");
}

// Keeps the companion registered: registers, waits until the registration is
// lost (or dropped by a "disconnect" rule), and registers again.
class Registration {
public:
    Registration(asio::io_context& io, std::shared_ptr<orvanta::MCPServiceClient> client)
        : client_(std::move(client)), lost_(io.get_executor()) {}

    asio::awaitable<void> run() {
        const auto executor = co_await asio::this_coro::executor;
        asio::co_spawn(executor, watchLosses(), asio::detached);
        for (;;) {
            if (everRegistered_ || applicationSocketExists()) {
                co_await registerOnce();
            } else if (!std::exchange(saidWaiting_, true)) {
                say("waiting for the application's socket");
            }
            asio::steady_timer pause(executor, retryInterval);
            co_await pause.async_wait(tuple);
        }
    }

    // A "disconnect" rule: drop the connection instead of answering.
    void dropConnection() {
        client_->disconnect();
        say("disconnected");
        lost();
    }

private:
    // Registers and, when that worked, waits until the registration is lost.
    asio::awaitable<void> registerOnce() {
        auto registered = co_await client_->registerApp();
        if (registered && client_->hasConnection()) {
            say("registered");
            registered_ = true;
            everRegistered_ = true;
            lost_.reset();
            (void)co_await lost_.wait();
        } else if (!registered) {
            say("register failed: " + registered.error().errorDescription());
        }
    }

    // Started beside the application (scripts/run), the companion usually
    // comes first: until it has once registered, it looks for the socket
    // before it tries, so the wait is neither a failure nor a log line.
    // Anything at the socket's place counts (a stale file refuses, and that
    // is a failure worth a line), as does a place that cannot be found.
    static bool applicationSocketExists() {
        const auto path = orvanta::platform::serviceSocketPath(orvanta::ServiceConstants::machServiceName);
        if (!path) {
            return true;
        }
        std::error_code error;
        return std::filesystem::symlink_status(*path, error).type() != std::filesystem::file_type::not_found;
    }

    asio::awaitable<void> watchLosses() {
        auto losses = client_->connectionLossEvents();
        while (co_await losses.next()) {
            if (registered_) {
                say("connection lost");
                lost();
            }
        }
    }

    void lost() {
        registered_ = false;
        lost_.set();
    }

    std::shared_ptr<orvanta::MCPServiceClient> client_;
    orvanta::platform::LoopEvent lost_;
    bool registered_ = false;
    bool everRegistered_ = false;
    bool saidWaiting_ = false;
};

asio::awaitable<void> runCommand(std::shared_ptr<orvanta::MCPServiceClient> client, std::string line) {
    if (line == "ping") {
        auto pong = co_await client->ping();
        say(pong ? "ping ok" : "ping failed: " + pong.error().errorDescription());
    } else if (line.rfind("port ", 0) == 0) {
        std::int64_t port = 0;
        const std::string_view number = std::string_view(line).substr(5);
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), port);
        if (error != std::errc() || end != number.data() + number.size()) {
            say("port failed: \"" + std::string(number) + "\" is not a whole number");
            co_return;
        }
        auto moved = co_await client->setHTTPPort(port);
        say(moved ? "port " + endpointText(*moved) : "port failed: " + moved.error().errorDescription());
    } else if (line == "info") {
        auto version = co_await client->serverInfoProbe();
        say(version ? "info " + *version : "info unavailable");
    } else if (line == "endpoint") {
        auto endpoint = co_await client->endpointProbe();
        say(endpoint ? "endpoint " + endpointText(*endpoint) : "endpoint unavailable");
    } else if (!line.empty()) {
        say("unknown command: " + line);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << programName << ": " << options.error() << '\n';
        return 64;
    }
    auto rules = orvanta::FixtureRules::load(options->dataFile);
    if (!rules) {
        std::cerr << programName << ": " << rules.error() << '\n';
        return 1;
    }

    asio::io_context io;
    std::shared_ptr<Registration> registration;
    asio::steady_timer flushTimer(io);
    bool flushing = false;
    auto handler = std::make_shared<orvanta::FixtureAppRequestHandler>(
        std::move(*rules),
        orvanta::FixtureAppRequestHandler::Hooks{
            [&flushTimer, &flushing](std::string_view requestText) {
                std::cout << "request " << requestText << '\n';
                // Written shortly after, off the request's way: a busy companion
                // pays one write for many requests, not one each.
                if (!std::exchange(flushing, true)) {
                    flushTimer.expires_after(flushDelay);
                    flushTimer.async_wait([&flushing](const std::error_code&) {
                        flushing = false;
                        std::cout.flush();
                    });
                }
            },
            [&io, &registration]() {
                // Not from inside the request's own dispatch: the drop ends it.
                asio::post(io, [&registration]() { registration->dropConnection(); });
            }});
    auto client = orvanta::MCPServiceClient::make(io.get_executor(), orvanta::ServiceConstants::machServiceName, handler);
    registration = std::make_shared<Registration>(io, client);
    asio::co_spawn(io, [registration]() { return registration->run(); }, asio::detached);

    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&io](const std::error_code&, int) { io.stop(); });

    // With --exit-on-eof the program ends once its input has ended and every
    // command read before has been answered.
    int running = 0;
    bool inputEnded = false;
    auto finishIfDone = [&]() {
        if (options->exitOnEOF && inputEnded && running == 0) {
            io.stop();
        }
    };
    orvanta::LineReader input(
        STDIN_FILENO,
        [&](std::string line) {
            asio::post(io, [&, line = std::move(line)]() {
                ++running;
                asio::co_spawn(io, runCommand(client, line), [&](std::exception_ptr) {
                    --running;
                    finishIfDone();
                });
            });
        },
        [&]() {
            asio::post(io, [&]() {
                inputEnded = true;
                finishIfDone();
            });
        });

    io.run();
    input.stop();
    return 0;
}
