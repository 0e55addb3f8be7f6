// Round trips over the companion link: the server's AppServiceClient asks a
// companion (both on one event loop in this process, over the real local
// socket) for its apps and waits for the answer.
//
//     orvanta-link-bench [--requests N] [--concurrency C]
//
// Prints round trips per second and the mean time per round trip.

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <stdlib.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "OrvantaMCPService/Link/MCPServiceClient.h"
#include "OrvantaMCPService/MachServiceListener/ServiceHost.h"

namespace {

using namespace orvanta;

// Server-side handler for requests from the companion: it answers every request with an error.
class NoRequests final : public MCPServerRequestHandling {
public:
    asio::awaitable<Expected<ServiceResponse, ServiceError>> handle(ServiceRequest) override {
        co_return unexpected(ServiceError::message("unused"));
    }
    asio::awaitable<void> peerDidDisconnect() override { co_return; }
};

// The companion's answer: four apps, as the endpoint benchmark's rules hold.
class FourApps final : public AppRequestHandling {
public:
    // Builds each app from one name: the first field is "A-" plus the name, and the third is
    // "com.example." plus the name, so "Café Zürich" puts non-ASCII text into the answer as well.
    asio::awaitable<Expected<AppAnswer, ServiceError>> handle(AppRequest) override {
        std::vector<ServiceApp> apps;
        for (const char* name : {"Orbit", "Café Zürich", "Lumen", "Tally"}) {
            apps.push_back({std::string("A-") + name, name, std::string("com.example.") + name, std::nullopt, std::nullopt});
        }
        co_return AppResponse::apps(std::move(apps));
    }
};

// Returns -1 for text that is not wholly a number, and for zero or a negative number.
int parseCount(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int requests = 20000;
    int concurrency = 8;
    // Options are read as option and value pairs; an unknown option or a bad value prints the
    // usage and exits with 64.
    for (int index = 1; index + 1 < argc; index += 2) {
        const std::string_view option = argv[index];
        const int value = parseCount(argv[index + 1]);
        if (value < 0 || (option != "--requests" && option != "--concurrency")) {
            std::cerr << "usage: orvanta-link-bench [--requests N] [--concurrency C]\n";
            return 64;
        }
        (option == "--requests" ? requests : concurrency) = value;
    }

    // A private runtime folder, so the benchmark never meets a running server.
    std::string folder = (std::filesystem::temp_directory_path() / "orvanta-link-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string itself, so `folder` then holds the real path.
    if (::mkdtemp(folder.data()) == nullptr) {
        std::cerr << "cannot make a private folder\n";
        return 1;
    }
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);

    asio::io_context io;
    auto handle = ServiceHost::listen(io.get_executor(), std::make_shared<NoRequests>(),
                                      ServiceConstants::peerCodeSigningRequirement);
    if (!handle) {
        std::cerr << handle.error().message << '\n';
        return 1;
    }
    auto companion = MCPServiceClient::make(io.get_executor(), ServiceConstants::machServiceName,
                                            std::make_shared<FourApps>());
    auto appClient = (*handle)->appClient();

    // These counters are shared by all workers without locks; only this thread runs io, so the
    // coroutines never run at the same time.
    int remaining = requests;
    int failures = 0;
    std::chrono::steady_clock::time_point started;
    auto worker = [&]() -> asio::awaitable<void> {
        while (remaining > 0) {
            // Claimed before the co_await, so at most `concurrency` calls are in flight and no
            // request is claimed twice.
            --remaining;
            auto apps = co_await appClient->apps();
            failures += apps ? 0 : 1;
        }
    };
    // The clock starts only after the companion has registered, so setup time is left out of the
    // rate.
    auto run = [&]() -> asio::awaitable<void> {
        auto registered = co_await companion->registerApp();
        if (!registered) {
            std::cerr << registered.error().errorDescription() << '\n';
            io.stop();
            co_return;
        }
        started = std::chrono::steady_clock::now();
        for (int index = 0; index < concurrency; ++index) {
            asio::co_spawn(io, worker, asio::detached);
        }
    };
    asio::co_spawn(io, run, asio::detached);
    // Runs until every request is claimed and answered; run_one returning 0 (io stopped or out of
    // work) also ends the loop.
    while (remaining > 0 || appClient->pendingCount() > 0) {
        if (io.run_one() == 0) {
            break;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("round trips: %d (concurrency %d, failures %d)\n", requests, concurrency, failures);
    std::printf("round trips/s: %.0f\n", requests / seconds);
    // Each worker runs its calls one after another, so the mean is wall time × concurrency /
    // requests: 2 s, 20000 trips and 8 workers give 800 µs.
    std::printf("mean per round trip: %.1f us\n", seconds * 1e6 / requests * concurrency);
    // Releases the host before its folder is removed.
    handle->reset();
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
