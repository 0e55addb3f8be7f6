#pragma once
// The drawings of the symbols: one filled path each on a 24 x 24 grid (the
// strokes already turned into outlines), so a filled symbol can knock a glyph
// out of its shape.

#include <QPainterPath>

#include <optional>
#include <string_view>

namespace orvanta::design {

inline constexpr double symbolGrid = 24;

// The drawing of `name`; nothing when the library has none.
[[nodiscard]] std::optional<QPainterPath> symbolPath(std::string_view name);

// A dashed rounded square holding a question mark.
[[nodiscard]] QPainterPath fallbackSymbolPath();

}  // namespace orvanta::design
