#pragma once
// Whether Qt can open its window system here, asked before a Qt GUI
// application is made: one that cannot reach its display aborts the whole
// process, the endpoint with it. Without a usable window system the
// application serves headless.

#include <optional>
#include <string>

namespace orvanta {

// Why no window system can be used (no display named, a display nobody
// answers at, a Wayland socket that is missing, a platform plugin that is
// not installed); nothing when one can. When QT_QPA_PLATFORM names several
// platforms, or none and both X11 and Wayland are named, it is set to those
// that answer, so Qt tries no other.
//
// An X display that answers stays connected until releaseWindowSystemProbe():
// an X server whose last client leaves resets, and turns away whoever
// connects meanwhile; Qt among them, which then aborts the process.
[[nodiscard]] std::optional<std::string> windowSystemProblem();

// Lets go of the X display windowSystemProblem() found answering. Call once
// the Qt GUI application exists: it holds a connection of its own.
void releaseWindowSystemProbe();

// From now on, should the process end by exit() before its quit road ran,
// the line that says why names a broken X connection when that is the cause:
// Qt's X11 plugin ends the process with exit(1) when the X server goes away
// (platform/ExitCleanup.h writes the line). Call once the Qt GUI application
// exists.
void explainExitByWindowSystem();

}  // namespace orvanta
