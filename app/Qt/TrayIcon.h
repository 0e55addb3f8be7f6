#pragma once
// The tray's own drawing of its two bolts. A tray host does not tell the
// colour of its panel, and panels run from near white to near black, so the
// bolt is drawn in one mid-grey ink that keeps 3:1 against both ends: a light
// bolt vanishes on a light panel, and a dark outline around a light body, the
// usual cure, vanishes on a dark one. Idle is the bolt's line, its inside
// showing the panel; connected is the same silhouette filled. Other symbols
// are drawn in the same ink with the library's own drawing.

#include <QColor>
#include <QIcon>

#include <string>

namespace orvanta {

// The dark scheme's tertiary text colour of the design palette: relative
// luminance 0.20, so 3.6:1 on a #F0F0F0 panel and 3.2:1 on a #303030 one.
// Written here rather than read from the design bundle so the tray never
// depends on the bundle being installed.
inline const QColor trayInk(0x7C, 0x7C, 0x80);

// The symbol `name` as the tray shows it, drawn for whatever size and pixel
// density the tray host asks.
[[nodiscard]] QIcon trayIcon(const std::string& name);

}  // namespace orvanta
