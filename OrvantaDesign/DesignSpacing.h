/*
 * Named spacing steps in points, each a multiple of 4 from 4 to 32.
 */
#pragma once

// Spacings in points.
namespace orvanta::design::DesignSpacing {
inline constexpr double extraSmall = 4;
inline constexpr double small = 8;
inline constexpr double medium = 16;
inline constexpr double large = 24;
inline constexpr double extraLarge = 32;
}  // namespace orvanta::design::DesignSpacing
