#pragma once
// Which window system Qt opens, decided once, before Qt exists, from the
// command line's -platform and -display and the environment. Qt is then
// given the decision as its own -platform and -display, which win over the
// variables it would read otherwise, so nothing Qt reads later undoes it.
// The decision is made here without Qt; asking whether a platform answers is
// the probe's (app/Qt/WindowSystem.h).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Expected.h"

namespace orvanta {

// What the command line says of the window system: -platform and -display.
struct WindowSystemOptions {
    std::optional<std::string> platform = std::nullopt;
    std::optional<std::string> display = std::nullopt;

    friend bool operator==(const WindowSystemOptions&, const WindowSystemOptions&) = default;
};

// Everything the decision reads. An empty value counts as none, on the
// command line as in the environment.
struct WindowSystemRequest {
    WindowSystemOptions options = {};
    std::optional<std::string> platformVariable = std::nullopt;  // QT_QPA_PLATFORM
    std::optional<std::string> displayVariable = std::nullopt;   // DISPLAY
    bool waylandSession = false;                                 // WAYLAND_DISPLAY names a display

    // `options` with the variables of the process environment.
    [[nodiscard]] static WindowSystemRequest withEnvironment(WindowSystemOptions options);
};

// A window system Qt can open.
struct WindowSystem {
    // The platforms that answered, in the order asked, as Qt's -platform
    // takes them ("xcb;offscreen"); each may carry Qt's options after ':'.
    std::string platforms;
    // The X display, when an X11 platform is among them.
    std::optional<std::string> display;

    friend bool operator==(const WindowSystem&, const WindowSystem&) = default;

    // The arguments that give Qt this window system: -platform, then
    // -display when there is one.
    [[nodiscard]] std::vector<std::string> qtArguments() const;
};

// The window system, or why none can be used.
using WindowSystemChoice = Expected<WindowSystem, std::string>;

// Why `platform` (one entry of the list, options after ':' included) cannot
// be used; nothing when it can. An X11 platform is asked with the X display
// the decision names.
using PlatformProbe =
    std::function<std::optional<std::string>(const std::string& platform, const std::string& xDisplay)>;

// The platforms asked for are -platform's list, else QT_QPA_PLATFORM's, else
// Wayland in a Wayland session and X11 where an X display is named; the X
// display is -display's, else DISPLAY's. Each is probed in turn; those that
// answer are the choice. Without one, the reasons of all, joined by "; ".
[[nodiscard]] WindowSystemChoice chooseWindowSystem(const WindowSystemRequest& request, const PlatformProbe& probe);

}  // namespace orvanta
