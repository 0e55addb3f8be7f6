#include "app/Qt/Tray/TrayIcon.h"

#include "OrvantaDesign/DesignSymbol.h"
#include "OrvantaDesign/SymbolPaths.h"
#include "app/StatusIcons.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanta {
namespace {

// The widths of the drawing in a square of `side` device pixels. Up to 32 px
// every band is one whole pixel or more and each pixel takes the band its
// centre lies in, so lines sit on the pixel grid; above that the bands grow
// with the picture and their edges are smoothed.
struct BoltBands {
    double grow;  // how far the outer edge lies beyond the library's bolt
    double edge;  // the dark edge, outside and (idle) inside the light line
    double line;  // the idle bolt's light line
    bool smooth;
};

BoltBands boltBands(int side)
{
    const bool smooth = side > 32;
    // The library's bolt, grown by 1.5 px, leaves room inside for the idle
    // bolt's three 1 px bands and a hole from 22 px up; at 16 px it takes
    // 2 px. A smoothed edge tints pixels half a pixel further out, so it
    // grows less while tray hosts ask sizes (up to 64 px), keeping every
    // pixel within 2 px of the library's bolt; launcher sizes grow with it.
    const double grow = !smooth ? (side < 20 ? 2.0 : 1.5) : side <= 64 ? 1.25 : side / 48.0;
    return {grow, std::max(1.0, side / 48.0), std::max(1.0, side / 28.0), smooth};
}

// The library's filled bolt, fitted into the square so that it still fits
// once grown: the library's own size wherever that leaves room.
QPolygonF fittedBolt(int side, double grow)
{
    const QPainterPath bolt = design::symbolPath(activeIconName()).value_or(design::fallbackSymbolPath());
    const QRectF bounds = bolt.boundingRect();
    const double scale = std::min({side / design::symbolGrid, (side - 2 * grow) / bounds.height(),
                                   (side - 2 * grow) / bounds.width()});
    const QPointF centre(design::symbolGrid / 2, design::symbolGrid / 2);
    return QTransform()
        .translate(side / 2.0, side / 2.0)
        .scale(scale, scale)
        .translate(-centre.x(), -centre.y())
        .map(bolt.toFillPolygon());
}

// Signed distance from `point` to the polygon's edge: positive inside.
double depthIn(const QPolygonF& polygon, QPointF point)
{
    bool inside = false;
    double nearest = std::numeric_limits<double>::max();
    for (qsizetype i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const QPointF from = polygon[j];
        const QPointF to = polygon[i];
        if ((from.y() > point.y()) != (to.y() > point.y()) &&
            point.x() < from.x() + (to.x() - from.x()) * (point.y() - from.y()) / (to.y() - from.y())) {
            inside = !inside;
        }
        const QPointF along = to - from;
        const double length = QPointF::dotProduct(along, along);
        const double t =
            length > 0 ? std::clamp(QPointF::dotProduct(point - from, along) / length, 0.0, 1.0) : 0.0;
        const QPointF gap = from + t * along - point;
        nearest = std::min(nearest, std::hypot(gap.x(), gap.y()));
    }
    return inside ? nearest : -nearest;
}

enum class Tone { none, dark, light };

// What lies at `depth` pixels inside the grown bolt's outer edge.
Tone toneAt(double depth, const BoltBands& bands, bool filled)
{
    if (depth <= 0) {
        return Tone::none;
    }
    if (depth <= bands.edge) {
        return Tone::dark;
    }
    if (filled || depth <= bands.edge + bands.line) {
        return Tone::light;
    }
    return depth <= 2 * bands.edge + bands.line ? Tone::dark : Tone::none;
}

// Whether a whole pixel whose centre lies `depth` inside takes one tone:
// depth changes by at most half a pixel's diagonal across it.
bool oneTone(double depth, const BoltBands& bands)
{
    constexpr double halfDiagonal = 0.7072;
    for (const double border : {0.0, bands.edge, bands.edge + bands.line, 2 * bands.edge + bands.line}) {
        if (std::abs(depth - border) < halfDiagonal) {
            return false;
        }
    }
    return true;
}

// Premultiplied grey: white where light, black where dark.
QRgb pixelAt(const QPolygonF& bolt, const BoltBands& bands, bool filled, int x, int y)
{
    const auto depthAt = [&](double px, double py) { return depthIn(bolt, QPointF(px, py)) + bands.grow; };
    const double centre = depthAt(x + 0.5, y + 0.5);
    const auto grey = [](Tone tone) {
        return tone == Tone::none ? qRgba(0, 0, 0, 0) : tone == Tone::dark ? qRgba(0, 0, 0, 255)
                                                                           : qRgba(255, 255, 255, 255);
    };
    if (!bands.smooth || oneTone(centre, bands)) {
        return grey(toneAt(centre, bands, filled));
    }
    constexpr int samples = 4;  // per axis
    int covered = 0;
    int light = 0;
    for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
            const Tone tone = toneAt(depthAt(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples), bands, filled);
            covered += tone == Tone::none ? 0 : 1;
            light += tone == Tone::light ? 1 : 0;
        }
    }
    constexpr int all = samples * samples;
    const int level = (255 * light + all / 2) / all;
    return qRgba(level, level, level, (255 * covered + all / 2) / all);
}

// A one-pixel line along a slant, drawn pixel by pixel, doubles at every
// step of its stair. A dark pixel that borders the panel (or the idle bolt's
// hole) and no light pixel is such a step: without it the edge is a clean
// line, and every light pixel keeps its dark neighbours.
QImage withoutStairCorners(const QImage& image)
{
    const auto toneOf = [&](int x, int y) {
        if (!image.rect().contains(x, y) || qAlpha(image.pixel(x, y)) == 0) {
            return Tone::none;
        }
        return qRed(image.pixel(x, y)) == 0 ? Tone::dark : Tone::light;
    };
    QImage cleaned = image;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (toneOf(x, y) != Tone::dark) {
                continue;
            }
            const Tone around[] = {toneOf(x - 1, y), toneOf(x + 1, y), toneOf(x, y - 1), toneOf(x, y + 1)};
            const auto borders = [&](Tone tone) { return std::ranges::find(around, tone) != std::end(around); };
            if (borders(Tone::none) && !borders(Tone::light)) {
                cleaned.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
    }
    return cleaned;
}

QImage trayBoltImage(int side, bool filled)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const BoltBands bands = boltBands(side);
    const QPolygonF bolt = fittedBolt(side, bands.grow);
    const QRect reach =
        bolt.boundingRect().adjusted(-bands.grow - 1, -bands.grow - 1, bands.grow + 1, bands.grow + 1).toAlignedRect();
    for (int y = std::max(0, reach.top()); y <= std::min(side - 1, reach.bottom()); ++y) {
        for (int x = std::max(0, reach.left()); x <= std::min(side - 1, reach.right()); ++x) {
            image.setPixel(x, y, pixelAt(bolt, bands, filled, x, y));
        }
    }
    return bands.smooth ? image : withoutStairCorners(image);
}

void paintTrayBolt(QPainter& painter, const QRectF& rect, bool filled)
{
    const double side = std::min(rect.width(), rect.height());
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const int pixels = int(std::lround(side * ratio));
    if (pixels <= 0) {
        return;
    }
    QImage image = trayBoltImage(pixels, filled);
    image.setDevicePixelRatio(ratio);
    // On whole device pixels, so that no line is split across two.
    const auto snapped = [ratio](double at) { return std::round(at * ratio) / ratio; };
    const QPointF corner = rect.center() - QPointF(side / 2, side / 2);
    painter.drawImage(QPointF(snapped(corner.x()), snapped(corner.y())), image);
}

}  // namespace

QIcon trayIcon(const std::string& name)
{
    if (name == activeIconName() || name == inactiveIconName()) {
        const bool filled = name == activeIconName();
        // No icon name: a host that finds a name looks it up in its icon
        // theme first and may show the theme's picture instead of this one.
        return design::drawnIcon(
            [filled](QPainter& painter, const QRectF& rect, QIcon::Mode) { paintTrayBolt(painter, rect, filled); });
    }
    return design::designSymbolIcon(name, trayInk);
}

}  // namespace orvanta
