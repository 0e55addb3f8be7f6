#pragma once
// What kind of desktop session the process runs in, as its environment
// says: asked before any window system is opened, and again by the tray.

#include <cstdlib>

namespace orvanta {

// Whether the desktop session is a Wayland one (WAYLAND_DISPLAY names a
// display), whichever platform Qt itself runs on there.
[[nodiscard]] inline bool waylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display != nullptr && *display != '\0';
}

}  // namespace orvanta
