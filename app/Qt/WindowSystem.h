#pragma once
// Whether Qt can open its window system here, asked before a Qt GUI
// application is made: one that cannot reach its display aborts the whole
// process, the endpoint with it. Without a usable window system the
// application serves headless.

#include "app/WindowSystemChoice.h"

namespace orvanta {

// The window system for the command line's `options` and the environment
// (app/WindowSystemChoice.h), each platform asked whether it can be used: an
// X11 one whether its display answers, a Wayland one whether its socket
// does, any whether its Qt plugin is installed. Without a usable one, why
// not (no display named, a display nobody answers at, a Wayland socket that
// is missing, a platform plugin that is not installed).
//
// An X display that answers stays connected until releaseWindowSystemProbe():
// an X server whose last client leaves resets, and turns away whoever
// connects meanwhile; Qt among them, which then aborts the process.
[[nodiscard]] WindowSystemChoice probeWindowSystem(const WindowSystemOptions& options);

// Lets go of the X display probeWindowSystem() found answering. Call once
// the Qt GUI application exists: it holds a connection of its own.
void releaseWindowSystemProbe();

// From now on, should the process end by exit() before its quit road ran,
// the line that says why names a broken X connection when that is the cause:
// Qt's X11 plugin ends the process with exit(1) when the X server goes away
// (platform/ExitCleanup.h writes the line). Call once the Qt GUI application
// exists.
void explainExitByWindowSystem();

}  // namespace orvanta
