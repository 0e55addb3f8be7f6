#include "app/Qt/WindowSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/Qt/Tray/QtX11Connection.h"
#include "app/ShellLog.h"
#include "platform/BuildInfo.h"
#include "platform/Environment.h"
#include "platform/ExitCleanup.h"

namespace orvanta {

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using X11Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// The connection that found the X display answering, held until Qt has its
// own (see WindowSystem.h).
X11Connection& heldX11Probe() {
    static X11Connection probe;
    return probe;
}

std::optional<std::string> x11Problem(const std::string& display) {
    X11Connection connection(xcb_connect(display.c_str(), nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) {
        return "the X display " + display + " cannot be opened";
    }
    heldX11Probe() = std::move(connection);
    return std::nullopt;
}

std::optional<std::string> waylandProblem() {
    const auto display = platform::nonEmptyVariable("WAYLAND_DISPLAY");
    if (!display) {
        return "WAYLAND_DISPLAY is not set";
    }
    std::filesystem::path socketPath = *display;
    if (!socketPath.is_absolute()) {
        const auto runtime = platform::nonEmptyVariable("XDG_RUNTIME_DIR");
        if (!runtime) {
            return "WAYLAND_DISPLAY names " + *display + " but XDG_RUNTIME_DIR is not set";
        }
        socketPath = std::filesystem::path(*runtime) / socketPath;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.native().size() >= sizeof address.sun_path) {
        return "the Wayland socket " + socketPath.string() + " is too long a path";
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.native().size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool reached = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!reached) {
        return "nobody answers at the Wayland socket " + socketPath.string();
    }
    return std::nullopt;
}

bool pluginInstalled(const std::string& platform) {
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    const QString prefix = QStringLiteral("libq") + QString::fromStdString(platform);
    return !folder.entryList({prefix + QStringLiteral("*.so")}, QDir::Files).isEmpty();
}

// Why `platform` ("xcb", "wayland", "offscreen"; options after ':' are
// Qt's) cannot be used; nothing when it can.
std::optional<std::string> platformProblem(const std::string& platform, const std::string& xDisplay) {
    const std::string name = platform.substr(0, platform.find(':'));
    std::optional<std::string> problem;  // a platform of its own (offscreen, vnc, ...) needs no display
    if (name == "xcb") {
        problem = x11Problem(xDisplay);
    } else if (name.starts_with("wayland")) {
        problem = waylandProblem();
    }
    if (!problem && !pluginInstalled(name)) {
        problem = "the Qt platform plugin " + name + " is not installed";
    }
    return problem;
}

}  // namespace

WindowSystemChoice probeWindowSystem(const WindowSystemOptions& options) {
    return chooseWindowSystem(WindowSystemRequest::withEnvironment(options), &platformProblem);
}

void releaseWindowSystemProbe() {
    heldX11Probe().reset();
}

void explainExitByWindowSystem() {
    // Taken now: at exit only the connection's own error flag is read, no Qt
    // object is asked. The connection is Qt's and goes with the application
    // object, so it is read only while that object still exists.
    xcb_connection_t* connection = qtX11Connection();
    platform::explainExitWith(platform::build::serverBundleIdentifier, shellLogCategory, [connection] {
        const bool qtConnected = connection != nullptr && QCoreApplication::instance() != nullptr;
        if (qtConnected && xcb_connection_has_error(connection) != 0) {
            return std::string("The X server went away (the X11 connection broke): ending now, "
                               "without the quit road.");
        }
        return std::string("The process is ending before its quit road ran.");
    });
}

}  // namespace orvanta
