#pragma once
// A spring as an easing curve: response 0.5 s, damping fraction 0.85, played
// over the time it takes to settle.

#include <QEasingCurve>

#include <chrono>

namespace orvanta::design {

inline constexpr std::chrono::milliseconds springSettleTime{800};

// Progress of the spring (0 at rest before, 1 at rest after) at `t`, a
// fraction of springSettleTime.
[[nodiscard]] double springProgress(double t);

[[nodiscard]] QEasingCurve springEasing();

}  // namespace orvanta::design
