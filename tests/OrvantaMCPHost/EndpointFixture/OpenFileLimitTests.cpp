// Under a desktop session's soft limit of 1,024 open files, a server that
// kept it would stop accepting at about a thousand held connections and lock
// every later client out. The fixture raises the limit at start: started
// under 1,024 soft, it holds 5,000 idle connections and still serves a new
// client's initialize.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RawHTTPClient.h"
#include "platform/OpenFileLimit.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t heldConnections = 5000;
constexpr int batchSize = 100;
constexpr rlim_t sessionSoftLimit = 1024;

// The fixture started with the open-file limits `soft` and `hard`; stopped
// with SIGTERM at the end.
class FixtureProcess {
public:
    FixtureProcess(rlim_t soft, rlim_t hard) {
        int output[2];
        if (pipe(output) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            const rlimit limits{soft, hard};
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            close(output[1]);
            if (setrlimit(RLIMIT_NOFILE, &limits) == 0) {
                execl(ORVANTA_ENDPOINT_FIXTURE, ORVANTA_ENDPOINT_FIXTURE, "--port", "0", "--data",
                      ORVANTA_FIXTURES_DIR "/sample.json", static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        close(output[1]);
        // The first line is the endpoint's URL, "http://127.0.0.1:<port>/mcp".
        FILE* stream = fdopen(output[0], "r");
        char line[256] = {};
        if (stream != nullptr && std::fgets(line, sizeof line, stream) != nullptr) {
            const std::string url(line);
            const auto colon = url.rfind(':');
            port_ = colon == std::string::npos ? 0 : std::atoi(url.c_str() + colon + 1);
        }
        if (stream != nullptr) {
            std::fclose(stream);
        }
    }

    ~FixtureProcess() { (void)stop(); }

    // Stops it as a session's end does; true when it then exits cleanly.
    [[nodiscard]] bool stop() {
        if (pid_ <= 0) {
            return false;
        }
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    FixtureProcess(const FixtureProcess&) = delete;
    FixtureProcess& operator=(const FixtureProcess&) = delete;

    [[nodiscard]] int port() const { return port_; }

    [[nodiscard]] std::size_t openDescriptors() const {
        const auto folder = "/proc/" + std::to_string(pid_) + "/fd";
        std::error_code error;
        std::size_t count = 0;
        for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            ++count;
        }
        return count;
    }

    // "Max open files" of /proc/<pid>/limits: the soft limit in force.
    [[nodiscard]] std::string softLimitText() const {
        std::ifstream limits("/proc/" + std::to_string(pid_) + "/limits");
        std::string line;
        while (std::getline(limits, line)) {
            if (line.starts_with("Max open files")) {
                std::istringstream fields(line.substr(std::string("Max open files").size()));
                std::string soft;
                fields >> soft;
                return soft;
            }
        }
        return {};
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

std::string initializeRequest(int port) {
    const std::string body =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
        R"("capabilities":{},"clientInfo":{"name":"open-file-limit-test","version":"1"}}})";
    return testing::requestText("POST", "/mcp",
                                {{"Host", "127.0.0.1:" + std::to_string(port)},
                                 {"Accept", "application/json, text/event-stream"},
                                 {"Content-Type", "application/json"}},
                                body);
}

TEST(EndpointFixtureOpenFiles, ServesANewClientWhileFiveThousandIdleConnectionsAreHeld) {
    // This test holds the client ends itself.
    const auto ownLimit = platform::raiseOpenFileLimit();
    rlimit limits{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limits), 0);
    const rlim_t needed = heldConnections + 200;
    if (ownLimit < needed || limits.rlim_max < needed) {
        GTEST_SKIP() << "the hard open-file limit here (" << limits.rlim_max << ") leaves no room for "
                     << heldConnections << " connections";
    }

    FixtureProcess fixture(sessionSoftLimit, limits.rlim_max);
    ASSERT_GT(fixture.port(), 0) << "the fixture did not start";
    if (limits.rlim_max != RLIM_INFINITY) {
        EXPECT_EQ(fixture.softLimitText(), std::to_string(limits.rlim_max));
    }

    // In batches well inside the listen backlog, each accepted before the
    // next: a full backlog would drop handshakes and slow the test down.
    const std::size_t baseline = fixture.openDescriptors();
    std::vector<int> held;
    held.reserve(heldConnections);
    while (held.size() < heldConnections) {
        for (int index = 0; index < batchSize && held.size() < heldConnections; ++index) {
            const int fd = testing::connectToLoopback(fixture.port());  // then left idle
            ASSERT_GE(fd, 0) << "connection " << held.size() + 1 << " was not accepted";
            held.push_back(fd);
        }
        // Accepted, not waiting in the backlog: the server holds a descriptor for each.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (fixture.openDescriptors() < baseline + held.size() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_GE(fixture.openDescriptors(), baseline + held.size()) << "the server stopped accepting";
    }

    testing::RawHTTPClient client(fixture.port());
    client.send(initializeRequest(fixture.port()));
    const auto head = client.readHead();
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.header("MCP-Session-Id").has_value());
    EXPECT_NE(client.readBody(head).find(R"("protocolVersion":"2025-06-18")"), std::string::npos);

    for (const int fd : held) {
        ::close(fd);
    }
    EXPECT_TRUE(fixture.stop()) << "the fixture did not exit cleanly";
}

}  // namespace
}  // namespace orvanta
