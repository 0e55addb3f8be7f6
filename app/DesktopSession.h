#pragma once
// What kind of desktop session the process runs in, as its environment
// says: asked before any window system is opened, and again by the tray.

#include "platform/Environment.h"

namespace orvanta {

// Whether the desktop session is a Wayland one (WAYLAND_DISPLAY names a
// display), whichever platform Qt itself runs on there.
[[nodiscard]] inline bool waylandSession() {
    return platform::nonEmptyVariable("WAYLAND_DISPLAY").has_value();
}

}  // namespace orvanta
