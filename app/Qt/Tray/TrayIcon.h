#pragma once
// The icons the tray hands a host, drawn afresh for whatever size and pixel
// density is asked, from the tray's 16 px up to a 256 px launcher icon. The
// two bolts are the tray's own drawing (TrayBolt.h); other symbols keep the
// library's drawing. The pictures carry no icon name: a host looks a name up
// in its icon theme first and may show another picture. The icon theme the
// status-notifier item names is TrayIconTheme.h.

#include <QColor>
#include <QIcon>

#include <string>

namespace orvanta {

// The dark scheme's tertiary text colour of the design palette, written here
// rather than read from the design bundle so the tray never depends on the
// bundle being installed: the ink of symbols other than the bolts.
inline const QColor trayInk(0x7C, 0x7C, 0x80);

// The symbol `name` for a panel whose colour nobody tells: the bolts in two
// tones, black and white, that stand out on light and dark panels alike.
[[nodiscard]] QIcon trayIcon(const std::string& name);

// The symbol `name` in `ink` alone, for a panel whose text colour is known.
[[nodiscard]] QIcon trayIcon(const std::string& name, const QColor& ink);

}  // namespace orvanta
