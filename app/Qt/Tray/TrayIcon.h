#pragma once
// The tray's own drawing of its two bolts. No tray host tells the colour of
// its panel, and panels come in every shade from white to black, tinted and
// translucent ones among them; no single ink keeps 3:1 against all of them
// (a mid-grey fades into a mid-grey panel). So each bolt is drawn in two
// tones, a white body inside a thin black edge: on a dark panel the white
// stands out, on a light one the black, on a mid-grey one both.
//
// Connected ("bolt.fill") is the white bolt in its black edge. Idle ("bolt")
// is the same silhouette drawn as a white line with black on both sides and
// the panel showing inside: a white outline on dark panels, a doubled black
// outline on light ones, so the two states differ on every panel by the
// black line inside the idle bolt, and on darker panels by its open inside.
//
// The silhouette is the design library's bolt grown by at most 2 px at tray
// sizes: the library's own outline leaves no room at 16 px for the idle
// bolt's three 1 px bands and a hole inside them. Up to 32 px each pixel
// takes one band, so lines sit on the pixel grid; larger pictures, launcher
// icons among them, get smoothed edges and bands that grow with the
// picture. The pictures carry no icon name: a host looks a name up in its
// icon theme first and may show another picture.
//
// Other symbols keep the library's drawing, in one mid-grey ink.

#include <QColor>
#include <QIcon>

#include <string>

namespace orvanta {

// The dark scheme's tertiary text colour of the design palette, written here
// rather than read from the design bundle so the tray never depends on the
// bundle being installed.
inline const QColor trayInk(0x7C, 0x7C, 0x80);

// The symbol `name` as the tray shows it, drawn afresh for whatever size and
// pixel density is asked, from the tray's 16 px up to a 256 px launcher icon.
[[nodiscard]] QIcon trayIcon(const std::string& name);

}  // namespace orvanta
