// The application's local service under peers that misbehave: one that
// stops reading its replies, many that stall in the middle of a large frame,
// and many that connect and say nothing. The application (with its companion
// registered) must end the first two kinds and keep its memory near where it
// started.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "OrvantaMCPService/Link/PayloadEnvelope.h"
#include "OrvantaMCPService/Records/ServiceConstants.h"
#include "OrvantaMCPService/Records/ServiceRequest.h"
#include "bench/ServerProcess.h"
#include "platform/OpenFileLimit.h"
#include "platform/service/ServiceFrame.h"
#include "platform/service/ServiceSocketPath.h"
#include "tests/soak/ProcessFigures.h"
#include "tests/support/LocalSocket.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using testing::ProcessFigures;

constexpr double mebibyte = 1024.0 * 1024.0;
// The server hands freed heap pages back a second after a burst ends.
constexpr auto trimDelay = 1500ms;
constexpr auto frameByteTimeout = 10s;

// A line of /proc/PID/status in MiB ("VmHWM:  1234 kB").
double statusMiB(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key + ":")) {
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
        }
    }
    return 0;
}

// Starts the peak of resident memory afresh at what is resident now.
void resetPeak(pid_t pid) {
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

std::optional<pid_t> childNamed(pid_t parent, const std::string& prefix) {
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    for (pid_t child = 0; children >> child;) {
        std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
        std::string name;
        std::getline(comm, name);
        if (prefix.starts_with(name)) {  // comm is cut at 15 characters
            return child;
        }
    }
    return std::nullopt;
}

std::string environmentValue(pid_t pid, const std::string& name) {
    std::ifstream environ("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    for (std::string entry; std::getline(environ, entry, '\0');) {
        if (entry.starts_with(name + "=")) {
            return entry.substr(name.size() + 1);
        }
    }
    return {};
}

// Whether the application closed `fd` within `limit` (skipping what it sent).
bool closedByPeer(int fd, std::chrono::milliseconds limit) {
    return testing::pollUntil(
        [fd] {
            pollfd ready{fd, POLLIN, 0};
            char buffer[64 * 1024];
            while (::poll(&ready, 1, 0) == 1) {
                if (::read(fd, buffer, sizeof(buffer)) <= 0) {
                    return true;
                }
            }
            return false;
        },
        limit);
}

class ServiceLinkSoak : public ::testing::Test {
protected:
    void SetUp() override {
        if (platform::raiseOpenFileLimit() < 4096) {  // the idle peers are ours too
            GTEST_SKIP() << "needs an open-file limit of at least 4096";
        }
        server_ = std::make_unique<bench::ServerProcess>(
            std::vector<std::string>{ORVANTA_APP_ROAD, "--app", ORVANTA_MCP_SERVER, "--companion",
                                     ORVANTA_COMPANION_FIXTURE, "--port", "0", "--data",
                                     ORVANTA_FIXTURES_DIR "/sample.json"},
            folder_.path() / "road.log");
        const auto app = childNamed(server_->pid(), "orvanta-mcp-server");
        ASSERT_TRUE(app.has_value());
        app_ = *app;
        testing_support::ScopedEnvironment runtime("XDG_RUNTIME_DIR", environmentValue(app_, "XDG_RUNTIME_DIR"));
        auto path = platform::serviceSocketPath(ServiceConstants::machServiceName);
        ASSERT_TRUE(path.has_value()) << path.error();
        socketPath_ = *path;
        std::this_thread::sleep_for(trimDelay);  // the start's own garbage handed back
        baseline_ = figures();
        std::cout << "idle application with its companion: " << baseline_.text() << "\n";
    }

    ProcessFigures figures() const { return ProcessFigures::of(app_); }

    // Polls until resident memory is within `slackMiB` of the baseline.
    bool settlesWithin(double slackMiB, std::chrono::milliseconds limit) const {
        return testing::pollUntil([&] { return figures().residentMiB <= baseline_.residentMiB + slackMiB; }, limit);
    }

    testing_support::TemporaryFolder folder_{"service-soak"};
    // The sanitizer's quarantine would keep freed memory resident on purpose.
    testing_support::ScopedEnvironment sanitizer_{"ASAN_OPTIONS", "quarantine_size_mb=1:detect_leaks=0"};
    std::unique_ptr<bench::ServerProcess> server_;
    pid_t app_ = 0;
    std::filesystem::path socketPath_;
    ProcessFigures baseline_;
};

TEST_F(ServiceLinkSoak, APeerThatNeverReadsItsRepliesIsEndedBeforeItsQueuePasses32MiB) {
    constexpr double slackMiB = 64;
    platform::ServiceDictionary body;
    ASSERT_TRUE(encodePayload(ServiceRequest::echo(std::string(1024 * 1024, 'x')), body));
    const std::string frame = *platform::encodeServiceFrame({1, 0, true, body});
    const int fd = testing_support::connectLocalSocket(socketPath_);
    ASSERT_GE(fd, 0);
    resetPeak(app_);
    int sent = 0;
    while (sent < 150 && testing_support::sendAll(fd, frame)) {  // ids may repeat: the server only answers
        ++sent;
    }
    EXPECT_TRUE(closedByPeer(fd, 10s));
    ::close(fd);
    const double peak = statusMiB(app_, "VmHWM");
    std::cout << sent << " echo requests of 1 MiB sent; peak " << peak << " MiB\n";
    EXPECT_LT(sent, 150) << "the application kept queueing replies";
    EXPECT_LE(peak, baseline_.residentMiB + slackMiB);
    EXPECT_TRUE(settlesWithin(slackMiB, 5s)) << figures().text() << " against " << baseline_.text();
}

TEST_F(ServiceLinkSoak, PeersHoldingLargeUnfinishedFramesStayWithinTheBoundAndAreEnded) {
    constexpr double slackMiB = 64;
    constexpr int peers = 20;
    constexpr std::size_t held = 15 * 1024 * 1024;
    const std::uint32_t length = 16 * 1024 * 1024 - 64;  // promised, never finished
    std::string start(4, '\0');
    for (int index = 0; index < 4; ++index) {
        start[static_cast<std::size_t>(index)] = static_cast<char>((length >> ((3 - index) * 8)) & 0xFF);
    }
    start += std::string(held, '\0');
    std::vector<int> fds;
    std::vector<std::thread> senders;  // a peer the application does not read waits in send()
    for (int index = 0; index < peers; ++index) {
        fds.push_back(testing_support::connectLocalSocket(socketPath_));
        ASSERT_GE(fds.back(), 0);
        senders.emplace_back([fd = fds.back(), &start] { (void)testing_support::sendAll(fd, start); });
    }
    resetPeak(app_);
    std::this_thread::sleep_for(3s);  // all that will be read is read
    const auto holding = figures();
    const double peak = statusMiB(app_, "VmHWM");
    std::cout << "while " << peers << " peers hold 15 MiB each: " << holding.text() << ", peak " << peak << " MiB\n";
    EXPECT_LE(holding.residentMiB, baseline_.residentMiB + slackMiB);
    EXPECT_LE(peak, baseline_.residentMiB + slackMiB);
    // The frames read stall, and their connections are ended; the others,
    // left waiting for room, never lose time they did not waste.
    const bool oneEnded = testing::pollUntil(
        [&] {
            return std::any_of(fds.begin(), fds.end(), [](int fd) {
                pollfd ready{fd, POLLIN, 0};
                char byte = 0;
                return ::poll(&ready, 1, 0) == 1 && ::read(fd, &byte, 1) == 0;
            });
        },
        frameByteTimeout + 5s);
    EXPECT_TRUE(oneEnded) << "no stalled frame was ended";
    for (const int fd : fds) {
        ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& sender : senders) {
        sender.join();
    }
    for (const int fd : fds) {
        ::close(fd);
    }
    EXPECT_TRUE(settlesWithin(slackMiB, 5s)) << figures().text() << " against " << baseline_.text();
}

TEST_F(ServiceLinkSoak, IdleLocalConnectionsCostLittleAndAreNeverEnded) {
    constexpr double slackMiB = 16;
    constexpr int peers = 1500;
    std::vector<int> fds;
    for (int index = 0; index < peers; ++index) {
        fds.push_back(testing_support::connectLocalSocket(socketPath_));
        ASSERT_GE(fds.back(), 0) << index;
    }
    ASSERT_TRUE(testing::pollUntil([&] { return figures().descriptors >= baseline_.descriptors + peers; }, 10s))
        << figures().text();
    std::this_thread::sleep_for(trimDelay);
    const auto held = figures();
    std::cout << peers << " idle connections: " << held.text() << " against " << baseline_.text() << "\n";
    EXPECT_LE(held.residentMiB, baseline_.residentMiB + slackMiB);
    for (const int fd : fds) {
        pollfd ready{fd, POLLIN, 0};
        EXPECT_EQ(::poll(&ready, 1, 0), 0) << "an idle connection was ended";
        ::close(fd);
    }
}

}  // namespace
}  // namespace orvanta
