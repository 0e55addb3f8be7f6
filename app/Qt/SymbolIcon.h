#pragma once
// The tray's bolt, drawn: "bolt" as an outline, "bolt.fill" filled.

#include <QIcon>

#include <string_view>

namespace orvanta {

[[nodiscard]] QIcon symbolIcon(std::string_view name);

}  // namespace orvanta
