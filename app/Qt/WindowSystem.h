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
[[nodiscard]] std::optional<std::string> windowSystemProblem();

}  // namespace orvanta
