/*
 * Card caps a radius at half the shorter side, so full rounds the ends of any card under 1998
 * points.
 */
#pragma once

// Corner radii in points.
namespace orvanta::design::DesignCornerRadius {
inline constexpr double none = 0;
inline constexpr double small = 4;
inline constexpr double medium = 8;
inline constexpr double large = 12;
inline constexpr double extraLarge = 20;
inline constexpr double full = 999;
}  // namespace orvanta::design::DesignCornerRadius
