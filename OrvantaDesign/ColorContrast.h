#pragma once
// Contrast between two colours as WCAG measures it: the ratio of their
// relative luminances, each plus 0.05, from 1:1 (the same) to 21:1 (black on
// white). What "stands apart" means wherever the library checks its colours.

#include <QColor>

#include <algorithm>
#include <cmath>

namespace orvanta::design {

[[nodiscard]] inline double relativeLuminance(const QColor& color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

[[nodiscard]] inline double contrastRatio(const QColor& a, const QColor& b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

}  // namespace orvanta::design
