/*
 * Models a damped spring's step response and exposes it as a custom QEasingCurve; the curve's
 * input fraction is scaled to seconds of springSettleTime.
 */
#include "OrvantaDesign/SpringAnimation.h"

#include <cmath>
#include <numbers>

namespace orvanta::design {

double springProgress(double t)
{
    constexpr double response = 0.5;
    constexpr double damping = 0.85;
    if (t >= 1) {
        return 1;
    }
    const double seconds = t * std::chrono::duration<double>(springSettleTime).count();
    const double natural = 2 * std::numbers::pi / response;
    const double decay = damping * natural;
    const double ringing = natural * std::sqrt(1 - damping * damping);
    const double oscillation = std::cos(ringing * seconds) + decay / ringing * std::sin(ringing * seconds);
    // At t = 0 this gives 1 - 1 = 0. The decay is about 10.7 per second, so at 0.8 s the
    // exponential is about 0.0002; t >= 1 returns exactly 1.
    return 1 - std::exp(-decay * seconds) * oscillation;
}

QEasingCurve springEasing()
{
    QEasingCurve curve;
    curve.setCustomType([](qreal t) { return qreal(springProgress(t)); });
    return curve;
}

}  // namespace orvanta::design
