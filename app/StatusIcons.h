#pragma once
// The two symbols of the tray item: filled while the companion is connected.

#include <string>

namespace orvanta {

[[nodiscard]] inline std::string activeIconName() {
    return "bolt.fill";
}
[[nodiscard]] inline std::string inactiveIconName() {
    return "bolt";
}

}  // namespace orvanta
