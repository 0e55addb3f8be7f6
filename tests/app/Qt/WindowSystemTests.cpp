#include "app/Qt/WindowSystem.h"

#include <QGuiApplication>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/ExitCleanup.h"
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

// An Xvfb of the test's own, with nobody connected yet. It resets as any X
// server does when its last client leaves. It ends with the test process
// however that ends: a server left behind would keep the test's output open,
// and ctest would wait for it until the timeout.
class PrivateXServer {
public:
    PrivateXServer() {
        int announced[2];
        if (::pipe(announced) != 0) {
            return;
        }
        const std::string fd = std::to_string(announced[1]);
        const pid_t test = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(announced[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != test) {
                ::_exit(127);
            }
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "64x64x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(announced[1]);
        // The number and its newline may come in writes of their own.
        std::string number;
        char next = 0;
        while (pid_ > 0 && ::read(announced[0], &next, 1) == 1 && next != '\n') {
            number += next;
        }
        ::close(announced[0]);
        if (next == '\n' && !number.empty()) {
            display_ = ":" + number;
        }
    }
    ~PrivateXServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Empty when Xvfb could not be started.
    [[nodiscard]] const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using X11Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// A connection to `display`, tried for up to 10 s: a server that is
// resetting turns clients away meanwhile.
X11Connection connectTo(const std::string& display) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        X11Connection connection(xcb_connect(display.c_str(), nullptr));
        if (xcb_connection_has_error(connection.get()) == 0) {
            return connection;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

// The atom named `name`, made when `make`, else XCB_ATOM_NONE unless it
// exists. A server that resets forgets every atom its clients made.
xcb_atom_t atom(xcb_connection_t* connection, const std::string& name, bool make) {
    const auto cookie = xcb_intern_atom(connection, make ? 0 : 1, static_cast<uint16_t>(name.size()), name.data());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Whether the server on `display` resets as its clients leave: one makes the
// atom `mark` and leaves, then for 5 s others come, look for it and leave. An
// X server resets when its last client leaves and forgets every atom made,
// unless someone else stays connected.
bool serverResetsAsItsClientsLeave(const std::string& display, const std::string& mark) {
    {
        const X11Connection maker = connectTo(display);
        if (maker == nullptr || atom(maker.get(), mark, true) == XCB_ATOM_NONE) {
            ADD_FAILURE() << "no atom could be made on " << display;
            return false;
        }
    }
    for (int visit = 0; visit < 50; ++visit) {
        const X11Connection visitor = connectTo(display);
        if (visitor == nullptr) {
            ADD_FAILURE() << display << " turned every connection away";
            return false;
        }
        if (atom(visitor.get(), mark, false) == XCB_ATOM_NONE) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The reason no window system can be used, or nothing.
std::optional<std::string> problemOf(const WindowSystemChoice& choice) {
    return choice ? std::nullopt : std::optional(choice.error());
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
        EXPECT_EQ(problemOf(probeWindowSystem({})), testCase.reason);
    }
}

TEST(WindowSystem, QtIsLeftOnlyThePlatformsThatAnswer) {
    TemporaryFolder runtime("wayland");
    const ListeningSocket compositor((runtime.path() / "wayland-0").string());
    const ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", runtime.path().string());
    const ScopedEnvironment display("DISPLAY", ":4711");
    {
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb;offscreen");
        const auto choice = probeWindowSystem({});
        ASSERT_TRUE(choice) << choice.error();
        EXPECT_EQ(*choice, (WindowSystem{"offscreen", std::nullopt})) << "the display nobody answers at is not tried";
    }
    {
        // The command line's list wins over the variable's, and is narrowed.
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        const auto choice = probeWindowSystem({.platform = "xcb;offscreen"});
        ASSERT_TRUE(choice) << choice.error();
        EXPECT_EQ(*choice, (WindowSystem{"offscreen", std::nullopt}));
    }
    {
        // A compositor answers, but this Qt has no Wayland plugin: the reason
        // names the plugin.
        const ScopedEnvironment wayland("WAYLAND_DISPLAY", "wayland-0");
        const ScopedEnvironment platform("QT_QPA_PLATFORM", std::nullopt);
        const auto choice = probeWindowSystem({});
        if (!choice) {
            EXPECT_NE(choice.error().find("the Qt platform plugin wayland is not installed"), std::string::npos)
                << choice.error();
        } else {
            EXPECT_EQ(choice->platforms, "wayland");
        }
    }
}

// Qt pointed at an X server of the test's own, and at nothing else.
class WindowSystemOnXvfb : public testing::Test {
protected:
    void SetUp() override {
        if (server_.display().empty()) {
            GTEST_SKIP() << "Xvfb could not be started";
        }
        display_.emplace("DISPLAY", server_.display());
    }

    const PrivateXServer server_;
    std::optional<ScopedEnvironment> display_;
    const ScopedEnvironment wayland_{"WAYLAND_DISPLAY", std::nullopt};
    const ScopedEnvironment platform_{"QT_QPA_PLATFORM", "xcb"};
};

// Qt connects right after the check: had the check's own connection been the
// server's last client, the server would be resetting then and could turn Qt
// away, which aborts the process.
TEST_F(WindowSystemOnXvfb, TheDisplayThatAnsweredStaysConnectedUntilReleased) {
    ASSERT_EQ(problemOf(probeWindowSystem({})), std::nullopt);
    EXPECT_FALSE(serverResetsAsItsClientsLeave(server_.display(), "ORVANTA_WHILE_HELD"))
        << "the check let go of its connection";

    releaseWindowSystemProbe();
    EXPECT_TRUE(serverResetsAsItsClientsLeave(server_.display(), "ORVANTA_AFTER_RELEASE"))
        << "the check still holds a connection";
}

// The display -display names is the one probed, and the one chosen,
// whatever DISPLAY says.
TEST_F(WindowSystemOnXvfb, TheDisplayTheCommandLineNamesIsTheOneProbed) {
    {
        const ScopedEnvironment nobody("DISPLAY", ":4711");
        const auto choice = probeWindowSystem({.display = server_.display()});
        releaseWindowSystemProbe();
        ASSERT_TRUE(choice) << choice.error();
        EXPECT_EQ(*choice, (WindowSystem{"xcb", server_.display()}));
    }
    EXPECT_EQ(problemOf(probeWindowSystem({.display = ":4711"})), "the X display :4711 cannot be opened");
}

// A Qt GUI application on the X display, made, told to explain an exit and
// let go again.
void explainExitOfAnApplicationThatWent() {
    int argc = 1;
    char name[] = "app_qt_tests";
    char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);
    explainExitByWindowSystem();
}

// The exit handler may run after main has let the Qt application go, and
// Qt's X connection with it: the line then says why without reading it.
TEST_F(WindowSystemOnXvfb, AnExitAfterTheApplicationWentIsExplainedWithoutItsConnection) {
    testing::FLAGS_gtest_death_test_style = "fast";  // the child shares the X server and the folder
    const TemporaryFolder folder("exit-explained");
    const auto socket = folder.path() / "socket";
    std::ofstream(socket) << "held";
    EXPECT_EXIT(
        {
            explainExitOfAnApplicationThatWent();
            // On the heap, as the owners of such files keep them.
            [[maybe_unused]] static auto* const held = new platform::FileHeldAtExit(socket);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "The process is ending before its quit road ran\\.\n$");
    EXPECT_FALSE(std::filesystem::exists(socket));
}

}  // namespace
}  // namespace orvanta
