#pragma once

namespace orvanta::design {

// The appearance a view is drawn in.
enum class ColorScheme { light, dark };

}  // namespace orvanta::design
