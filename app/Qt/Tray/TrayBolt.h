#pragma once
// The tray's bolt: one geometry, drawn three ways.
//
// Idle ("bolt") is an outline with the panel showing inside; connected
// ("bolt.fill") the same silhouette, full. Whatever the drawing, the
// connected bolt carries more of each colour than the idle one, so it reads
// as the heavier of the two on a light panel as on a dark one.
//
//   - Two tones, for a panel whose colour nobody tells (an XEmbed tray such
//     as trayer, the pictures a status-notifier host may show, the launcher
//     icon). No single ink keeps 3:1 against every panel, so the drawing
//     has a black tone, which carries it on light panels, and a white one,
//     which carries it on dark panels (on a mid-grey panel both do).
//     Connected is a white bolt inside a black rim 1.5 px wide; idle a
//     single ring, a 1 px black line outside a 1 px white one. On a light
//     panel idle is a thin black outline and connected a bold one; on a
//     dark panel idle a thin white outline and connected a white bolt. The
//     silhouette is the design library's bolt grown by at most 2 px at tray
//     sizes: the library's own outline leaves no room at 16 px for two lines
//     and a hole inside them.
//   - One ink, for a panel whose text colour is known: the library's bolt
//     grown by one unit of the 24-unit symbol grid, idle a ring two units
//     wide (at least 1 px), connected the whole of it.
//   - The same one-ink drawing as a vector path on the symbol grid, for the
//     icon theme's SVG files.
//
// Up to 32 px each pixel takes the band its centre lies in, so lines sit on
// the pixel grid; larger pictures, launcher icons among them, get smoothed
// edges and bands that grow with the picture.

#include <QColor>
#include <QImage>
#include <QPainterPath>

namespace orvanta {

// A picture of `side` x `side` device pixels, premultiplied ARGB, in black
// and white.
[[nodiscard]] QImage twoToneBoltImage(int side, bool filled);

// The same silhouette in `ink` alone.
[[nodiscard]] QImage inkedBoltImage(int side, bool filled, const QColor& ink);

// The one-ink drawing as a path on the symbol grid (0 to 24): the
// silhouette for the filled bolt; for the idle one the ring, an outer and an
// inner subpath, filled with the even-odd rule.
[[nodiscard]] QPainterPath boltGridPath(bool filled);

}  // namespace orvanta
