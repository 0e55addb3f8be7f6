#pragma once
// The two symbols of the tray item: filled while the companion is connected.

#include <string>

#include "OrvantaDesign/DesignIcon.h"

namespace orvanta {

[[nodiscard]] inline std::string activeIconName() {
    return std::string(design::DesignIcon::MCPServer::active.systemName);
}
[[nodiscard]] inline std::string inactiveIconName() {
    return std::string(design::DesignIcon::MCPServer::inactive.systemName);
}

}  // namespace orvanta
