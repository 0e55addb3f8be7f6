#include "app/Qt/WindowSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "app/DesktopSession.h"
#include "app/ShellLog.h"
#include "platform/BuildInfo.h"
#include "platform/Environment.h"
#include "platform/ExitCleanup.h"

namespace orvanta {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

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

std::optional<std::string> x11Problem() {
    const auto display = platform::nonEmptyVariable("DISPLAY");
    if (!display) {
        return "DISPLAY is not set";
    }
    X11Connection connection(xcb_connect(display->c_str(), nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) {
        return "the X display " + *display + " cannot be opened";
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
std::optional<std::string> platformProblem(const std::string& platform) {
    const std::string name = platform.substr(0, platform.find(':'));
    std::optional<std::string> problem;  // a platform of its own (offscreen, vnc, ...) needs no display
    if (name == "xcb") {
        problem = x11Problem();
    } else if (name.starts_with("wayland")) {
        problem = waylandProblem();
    }
    if (!problem && !pluginInstalled(name)) {
        problem = "the Qt platform plugin " + name + " is not installed";
    }
    return problem;
}

}  // namespace

std::optional<std::string> windowSystemProblem() {
    std::vector<std::string> candidates = split(platform::nonEmptyVariable("QT_QPA_PLATFORM").value_or(""), ';');
    if (candidates.empty()) {
        if (waylandSession()) {
            candidates.emplace_back("wayland");
        }
        if (platform::nonEmptyVariable("DISPLAY")) {
            candidates.emplace_back("xcb");
        }
        if (candidates.empty()) {
            return "neither DISPLAY nor WAYLAND_DISPLAY is set";
        }
    }
    std::string usable;
    std::string problems;
    for (const auto& platform : candidates) {
        if (const auto problem = platformProblem(platform)) {
            problems += (problems.empty() ? "" : "; ") + *problem;
        } else {
            usable += (usable.empty() ? "" : ";") + platform;
        }
    }
    if (usable.empty()) {
        return problems;
    }
    ::setenv("QT_QPA_PLATFORM", usable.c_str(), 1);
    return std::nullopt;
}

void releaseWindowSystemProbe() {
    heldX11Probe().reset();
}

void explainExitByWindowSystem() {
    // Taken now: at exit only the connection's own error flag is read, no Qt
    // object is asked. The connection is Qt's and goes with the application
    // object, so it is read only while that object still exists.
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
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
