#include "app/Qt/Tray/TrayBolt.h"

#include "OrvantaDesign/SymbolPaths.h"
#include "app/StatusIcons.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace orvanta {
namespace {

enum class Look { twoTone, oneInk };

// The widths of the drawing in a square of `side` device pixels.
struct BoltBands {
    double grow;  // how far the outer edge lies beyond the library's bolt
    double rim;   // the connected bolt's dark rim; the one-ink idle ring
    double edge;  // the two-tone idle bolt's dark line
    double line;  // the two-tone idle bolt's light line, inside the dark one
    bool smooth;
};

// The one-ink drawing on the symbol grid: the library's bolt grown by one
// unit, the idle ring two units wide (1.33 px at 16 px: an antialiased
// line narrower than that has hardly a pixel of full ink).
constexpr double inkGrow = 1;
constexpr double inkRing = 2;

BoltBands boltBands(int side, Look look)
{
    const bool smooth = side > 32;
    if (look == Look::oneInk) {
        const double unit = side / design::symbolGrid;
        return {inkGrow * unit, std::max(1.0, inkRing * unit), 0, 0, smooth};
    }
    // The library's bolt, grown by 1.5 px, leaves room inside for the idle
    // bolt's two 1 px lines and a hole from 22 px up; at 16 px it takes
    // 2 px. A smoothed edge tints pixels half a pixel further out, so it
    // grows less while tray hosts ask sizes (up to 64 px), keeping every
    // pixel within 2 px of the library's bolt; launcher sizes grow with it.
    const double grow = !smooth ? (side < 20 ? 2.0 : 1.5) : side <= 64 ? 1.25 : side / 48.0;
    const double edge = std::max(1.0, side / 48.0);
    // At tray sizes the rim is half as wide again as the idle bolt's dark
    // line: on a light panel the rim is all of the connected bolt that
    // shows, and it must outweigh the idle outline. Launcher icons show only
    // the connected bolt, a light bolt in a thin dark edge.
    const double rim = side <= 64 ? 1.5 * edge : edge;
    return {grow, rim, edge, edge, smooth};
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

// `dark` is the ink of a one-ink drawing.
enum class Tone { none, dark, light };

// What lies at `depth` pixels inside the grown bolt's outer edge.
Tone toneAt(double depth, const BoltBands& bands, bool filled, Look look)
{
    if (depth <= 0) {
        return Tone::none;
    }
    if (look == Look::oneInk) {
        return filled || depth <= bands.rim ? Tone::dark : Tone::none;
    }
    if (filled) {
        return depth <= bands.rim ? Tone::dark : Tone::light;
    }
    if (depth <= bands.edge) {
        return Tone::dark;
    }
    return depth <= bands.edge + bands.line ? Tone::light : Tone::none;
}

// Whether a whole pixel whose centre lies `depth` inside takes one tone:
// depth changes by at most half a pixel's diagonal across it.
bool oneTone(double depth, const BoltBands& bands)
{
    constexpr double halfDiagonal = 0.7072;
    for (const double border : {0.0, bands.rim, bands.edge, bands.edge + bands.line}) {
        if (std::abs(depth - border) < halfDiagonal) {
            return false;
        }
    }
    return true;
}

// How much of a pixel is covered, and how much of that by the light tone.
struct Cover {
    double covered;
    double light;
};

Cover coverAt(const QPolygonF& bolt, const BoltBands& bands, bool filled, Look look, int x, int y)
{
    const auto depthAt = [&](double px, double py) { return depthIn(bolt, QPointF(px, py)) + bands.grow; };
    const auto coverOf = [](Tone tone) {
        return Cover{tone == Tone::none ? 0.0 : 1.0, tone == Tone::light ? 1.0 : 0.0};
    };
    const double centre = depthAt(x + 0.5, y + 0.5);
    if (!bands.smooth || oneTone(centre, bands)) {
        return coverOf(toneAt(centre, bands, filled, look));
    }
    constexpr int samples = 4;  // per axis
    Cover sum{0, 0};
    for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
            const Cover sample =
                coverOf(toneAt(depthAt(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples), bands, filled, look));
            sum.covered += sample.covered;
            sum.light += sample.light;
        }
    }
    constexpr double all = samples * samples;
    return {sum.covered / all, sum.light / all};
}

// Premultiplied: white where light, black where dark, `ink` where one ink.
QRgb pixelOf(const Cover& cover, Look look, const QColor& ink)
{
    const auto level = [](double fraction) { return int(std::lround(255 * fraction)); };
    const int alpha = level(cover.covered);
    if (look == Look::oneInk) {
        return qRgba(level(cover.covered * ink.redF()), level(cover.covered * ink.greenF()),
                     level(cover.covered * ink.blueF()), alpha);
    }
    const int grey = level(cover.light);
    return qRgba(grey, grey, grey, alpha);
}

// A one-pixel line along a slant, drawn pixel by pixel, doubles at every
// step of its stair. A dark pixel that borders the panel (or the idle bolt's
// hole) and no light pixel is such a step: without it the edge is a clean
// line, and every light pixel keeps its dark neighbours. Only the idle bolt
// loses them: the connected bolt's rim keeps its weight.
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

QImage boltImage(int side, bool filled, Look look, const QColor& ink)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const BoltBands bands = boltBands(side, look);
    const QPolygonF bolt = fittedBolt(side, bands.grow);
    const QRect reach =
        bolt.boundingRect().adjusted(-bands.grow - 1, -bands.grow - 1, bands.grow + 1, bands.grow + 1).toAlignedRect();
    for (int y = std::max(0, reach.top()); y <= std::min(side - 1, reach.bottom()); ++y) {
        for (int x = std::max(0, reach.left()); x <= std::min(side - 1, reach.right()); ++x) {
            image.setPixel(x, y, pixelOf(coverAt(bolt, bands, filled, look, x, y), look, ink));
        }
    }
    const bool thinOutline = look == Look::twoTone && !filled && !bands.smooth;
    return thinOutline ? withoutStairCorners(image) : image;
}

// `path` grown by `by` (shrunk where negative), with round corners: the set
// of points whose depth inside the bolt is more than -`by`.
QPainterPath grown(const QPainterPath& path, double by)
{
    if (by == 0) {
        return path;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(2 * std::abs(by));
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    const QPainterPath band = stroker.createStroke(path);
    return (by > 0 ? path.united(band) : path.subtracted(band)).simplified();
}

}  // namespace

QImage twoToneBoltImage(int side, bool filled)
{
    return boltImage(side, filled, Look::twoTone, Qt::black);
}

QImage inkedBoltImage(int side, bool filled, const QColor& ink)
{
    return boltImage(side, filled, Look::oneInk, ink);
}

QPainterPath boltGridPath(bool filled)
{
    const QPainterPath bolt = design::symbolPath(activeIconName()).value_or(design::fallbackSymbolPath());
    const QPainterPath outer = grown(bolt, inkGrow);
    if (filled) {
        return outer;
    }
    QPainterPath ring = outer;
    ring.addPath(grown(bolt, inkGrow - inkRing));
    ring.setFillRule(Qt::OddEvenFill);
    return ring;
}

}  // namespace orvanta
