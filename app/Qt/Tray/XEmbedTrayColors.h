#pragma once
// The colours an XEmbed tray host names for the icons it docks: some hosts
// (Xfce's panel among them) set _NET_SYSTEM_TRAY_COLORS on their tray
// manager window, the owner of the selection _NET_SYSTEM_TRAY_S<screen>,
// to the panel's text colour and three signal colours; others (trayer) set
// nothing. Where the text colour is named, the icon can be drawn in it.

#include <QColor>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvanta {

// The property as the X server hands it over.
struct TrayColorsProperty {
    std::uint32_t type = 0;  // an atom
    int format = 0;          // 8, 16 or 32 bits a value
    std::vector<std::uint32_t> values;
};

// The type the colours are written in: the predefined atom CARDINAL.
inline constexpr std::uint32_t cardinalAtom = 6;

// The text colour of twelve 32-bit CARDINALs: red, green and blue of the
// normal (text), error, warning and success colours, each 0 to 65535.
// Nothing for another type or format, fewer values, or a value out of range.
[[nodiscard]] std::optional<QColor> trayTextColorFrom(const TrayColorsProperty& property);

// The tray manager window of the X screen Qt shows on, asked over Qt's own
// X connection; nothing where Qt runs on no X display or no host owns the
// selection.
[[nodiscard]] std::optional<std::uint32_t> xembedTrayManager();

// The text colour that manager names; nothing where it names none.
[[nodiscard]] std::optional<QColor> xembedTrayTextColor();

}  // namespace orvanta
