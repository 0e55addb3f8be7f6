#pragma once

#include <array>

namespace orvanta::design {

// The user's text size: seven standard sizes, `large` the default, then five
// accessibility sizes.
enum class DynamicTypeSize {
    xSmall,
    small,
    medium,
    large,
    xLarge,
    xxLarge,
    xxxLarge,
    accessibility1,
    accessibility2,
    accessibility3,
    accessibility4,
    accessibility5,
};

// How much text of a size is enlarged against `large`.
[[nodiscard]] constexpr double textScale(DynamicTypeSize size)
{
    constexpr std::array scales{0.82, 0.88, 0.94, 1.0, 1.12, 1.24, 1.35, 1.64, 1.95, 2.35, 2.76, 3.12};
    return scales[static_cast<std::size_t>(size)];
}

}  // namespace orvanta::design
