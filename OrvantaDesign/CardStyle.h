#pragma once

namespace orvanta::design {

// glass: a translucent pane without an outline; solid: the raised panel with
// a 1-point outline.
enum class CardStyle { glass, solid };

}  // namespace orvanta::design
