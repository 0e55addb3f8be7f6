#include "app/Qt/WindowSystem.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

namespace orvanta {
namespace {

using testing_support::ScopedEnvironment;
using testing_support::TemporaryFolder;

// A listening Unix socket standing in for a Wayland compositor.
class ListeningSocket {
public:
    explicit ListeningSocket(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd_, 1), 0);
    }
    ~ListeningSocket() { ::close(fd_); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

private:
    int fd_ = -1;
};

std::string platformVariable() {
    const char* value = std::getenv("QT_QPA_PLATFORM");
    return value == nullptr ? "<unset>" : value;
}

TEST(WindowSystem, UnusableWindowSystemsAreNamedWithTheirReason) {
    TemporaryFolder runtime("wayland");
    const struct {
        const char* name;
        std::optional<std::string> display;
        std::optional<std::string> wayland;
        std::optional<std::string> platform;
        std::string reason;
    } cases[] = {
        {"nothing named", std::nullopt, std::nullopt, std::nullopt, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"xcb without a display", std::nullopt, std::nullopt, "xcb", "DISPLAY is not set"},
        {"a display nobody answers at", ":4711", std::nullopt, std::nullopt, "the X display :4711 cannot be opened"},
        {"a missing Wayland socket", std::nullopt, "wayland-none", std::nullopt,
         "nobody answers at the Wayland socket " + (runtime.path() / "wayland-none").string()},
        {"a platform without its plugin", std::nullopt, std::nullopt, "no-such-platform",
         "the Qt platform plugin no-such-platform is not installed"},
    };
    const ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", runtime.path().string());
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const ScopedEnvironment display("DISPLAY", testCase.display);
        const ScopedEnvironment wayland("WAYLAND_DISPLAY", testCase.wayland);
        const ScopedEnvironment platform("QT_QPA_PLATFORM", testCase.platform);
        EXPECT_EQ(windowSystemProblem(), testCase.reason);
    }
}

TEST(WindowSystem, QtIsLeftOnlyThePlatformsThatAnswer) {
    TemporaryFolder runtime("wayland");
    const ListeningSocket compositor((runtime.path() / "wayland-0").string());
    const ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", runtime.path().string());
    const ScopedEnvironment display("DISPLAY", ":4711");
    {
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb;offscreen");
        EXPECT_EQ(windowSystemProblem(), std::nullopt);
        EXPECT_EQ(platformVariable(), "offscreen") << "the display nobody answers at is not tried";
    }
    {
        // A compositor answers, but this Qt has no Wayland plugin: the reason
        // names the plugin.
        const ScopedEnvironment wayland("WAYLAND_DISPLAY", "wayland-0");
        const ScopedEnvironment platform("QT_QPA_PLATFORM", std::nullopt);
        const auto problem = windowSystemProblem();
        if (problem) {
            EXPECT_NE(problem->find("the Qt platform plugin wayland is not installed"), std::string::npos) << *problem;
        } else {
            EXPECT_EQ(platformVariable(), "wayland");
        }
    }
}

}  // namespace
}  // namespace orvanta
