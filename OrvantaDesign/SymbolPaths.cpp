/*
 * Builds named icons as single filled QPainterPath shapes on a 24-unit grid. Small helpers make
 * polylines, polygons and discs. QPainterPathStroker turns strokes into filled outlines, which are
 * then combined by union and subtraction. A fixed table pairs each name with a capture-less
 * drawing function. symbolPath looks a name up there and draws the shape anew on each call;
 * fallbackSymbolPath gives a dashed square with a question mark. Beyond constant points and sizes,
 * the drawings share no state.
 */
#include "OrvantaDesign/SymbolPaths.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orvanta::design {
namespace {

// Every symbol is one filled path on a 24 x 24 grid; strokes are turned into
// outlines first, so a filled symbol can knock a glyph out of its shape.
constexpr double grid = symbolGrid;
constexpr double line = 2.2;  // the weight of every glyph stroke

// The result is the area covered by a pen of `width` centred on the path, with round joins. With
// the default round cap, open ends extend width/2 past their endpoints, so a 2.2-wide line from y
// 4.5 to 19.5 covers y 3.4 to 20.6.
QPainterPath outline(const QPainterPath& path, double width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    // addPolygon adds an open subpath through the points in order. It is left unclosed so that
    // stroking draws no segment back to the start.
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path = polyline(points);
    // Closing the subpath makes the last-to-first edge part of any fill or outline.
    path.closeSubpath();
    return path;
}

QPainterPath stroked(std::initializer_list<QPointF> points, double width = line)
{
    // The common way to draw a line in a symbol is an open polyline thickened into a fillable
    // outline, of the glyph weight unless another width is given.
    return outline(polyline(points), width);
}

QPainterPath disc(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// A filled shape with softened corners.
QPainterPath rounded(const QPainterPath& shape, double softness = 1.6)
{
    // Uniting the shape with its own outline grows every edge by softness/2 and rounds convex
    // corners through the round join. simplified merges the overlaps into one outline. For
    // example, a softness of 1.6 pushes each side out by 0.8.
    return shape.united(outline(shape, softness)).simplified();
}

const QPointF centre{12, 12};
// The full disc spans 2 to 22 on both axes. The ring's band lies between radii 8.3 and 10.1.
QPainterPath fullDisc() { return disc(centre, 10); }
QPainterPath ring() { return outline(disc(centre, 9.2), 1.8); }

QPainterPath questionGlyph(double scale = 1)
{
    QPainterPath hook;
    hook.moveTo(9, 9.5);
    // The arc starts at the left of a 6 x 6 box centred on (12, 9.5) and sweeps 270 degrees
    // clockwise over the top and right, ending at the bottom (12, 12.5). The line then drops to
    // (12, 14).
    hook.arcTo(QRectF(9, 6.5, 6, 6), 180, -270);
    hook.lineTo(12, 14);
    QPainterPath glyph = outline(hook, line).united(disc({12, 17.6}, 1.35));
    // Translate, scale, translate scales about (12, 12). With scale 0.8, the dot at (12, 17.6)
    // moves to (12, 16.48).
    return QTransform().translate(12, 12).scale(scale, scale).translate(-12, -12).map(glyph);
}

QPainterPath exclamationGlyph(double top, double bottom, double dot)
{
    // A vertical bar from `top` to `bottom` with a separate dot at `dot`. Callers either add it to
    // an outline or cut it out of a filled shape.
    return stroked({{12, top}, {12, bottom}}).united(disc({12, dot}, 1.35));
}

QPainterPath triangle() { return polygon({{12, 3}, {21.5, 20}, {2.5, 20}}); }

QPainterPath octagon()
{
    QPolygonF points;
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees and stepping 45 degrees puts the vertices in pairs around each
        // axis, so the edges facing up, down, left and right are flat.
        const double angle = (22.5 + 45.0 * i) * std::numbers::pi / 180;
        points << QPointF(12 + 10.4 * std::cos(angle), 12 + 10.4 * std::sin(angle));
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

QPainterPath star()
{
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        // Even indices are the 9.6 tips and odd ones the 4.1 notches between them, 36 degrees
        // apart. Starting at -90 degrees with y pointing down puts the first tip straight up, at y
        // = 12.8 - 9.6 = 3.2.
        const double radius = i % 2 == 0 ? 9.6 : 4.1;
        const double angle = (-90.0 + 36.0 * i) * std::numbers::pi / 180;
        points << QPointF(12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle));
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

QPainterPath bolt()
{
    return polygon({{13.8, 2}, {4.6, 13.6}, {11.2, 13.6}, {10, 22}, {19.4, 10.2}, {12.8, 10.2}});
}

QPainterPath cross(double inset)
{
    // Two diagonals from `inset` to grid - `inset` on each axis; an inset of 6 spans 6 to 18.
    return stroked({{inset, inset}, {grid - inset, grid - inset}})
        .united(stroked({{grid - inset, inset}, {inset, grid - inset}}));
}

QPainterPath fallback()
{
    QPainterPath square;
    square.addRoundedRect(QRectF(3, 3, 18, 18), 4, 4);
    QPainterPathStroker stroker;
    stroker.setWidth(1.6);
    // QPainterPathStroker measures dashes in units of the stroke width. At width 1.6, dashes are
    // 3.52 long and gaps 2.56.
    stroker.setDashPattern({2.2, 1.6});
    return stroker.createStroke(square).united(questionGlyph(0.72));
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// An open arc of the circle around `middle`, angles in Qt's degrees
// (counter-clockwise from three o'clock).
QPainterPath arc(QPointF middle, double radius, double start, double sweep)
{
    const QRectF box(middle.x() - radius, middle.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    // arcMoveTo places the start point on the circle without drawing. Otherwise arcTo would join
    // the arc to the path's current point with a straight segment.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    return path;
}

// A filled arrowhead with its tip at `tip`, pointing along `degrees`
// (screen angle, clockwise from three o'clock).
QPainterPath arrowhead(QPointF tip, double degrees, double size = 4.2)
{
    const double angle = degrees * std::numbers::pi / 180;
    // `back` points opposite the heading and `side` across it at 0.75 of the size. At 0 degrees
    // and size 4.2, the corners are the tip, tip + (-4.2, 3.15) and tip + (-4.2, -3.15): a base
    // 6.3 wide, 4.2 behind the tip.
    const QPointF back(-std::cos(angle) * size, -std::sin(angle) * size);
    const QPointF side(-std::sin(angle) * size * 0.75, std::cos(angle) * size * 0.75);
    return rounded(polygon({tip, tip + back + side, tip + back - side}), 1);
}

QPainterPath sparkle(QPointF middle, double radius)
{
    // Four tips at `radius` on the axes, joined through four waist points offset `waist` on both
    // axes. A radius of 8 gives a waist of 1.76.
    const double waist = radius * 0.22;
    return rounded(polygon({{middle.x(), middle.y() - radius},
                            {middle.x() + waist, middle.y() - waist},
                            {middle.x() + radius, middle.y()},
                            {middle.x() + waist, middle.y() + waist},
                            {middle.x(), middle.y() + radius},
                            {middle.x() - waist, middle.y() + waist},
                            {middle.x() - radius, middle.y()},
                            {middle.x() - waist, middle.y() - waist}}),
                   0.6);
}

QPainterPath sparkles()
{
    // Three sparkles of radius 8, 4 and 2.8: a large one low left and two smaller ones at the
    // upper and lower right.
    return sparkle({10, 13}, 8).united(sparkle({18.5, 5.5}, 4)).united(sparkle({19, 18}, 2.8));
}

// The symbols that must read in a 16-pixel panel are drawn on a 16-unit
// grid whose units are the pixels of a 16-pixel symbol, so their straight
// lines cover whole pixels there instead of smearing over two (and again at
// 32 and 48 pixels). `onPixelGrid` puts such a drawing on the 24-unit grid.
QPainterPath onPixelGrid(const QPainterPath& drawing)
{
    // The scale is 24 / 16 = 1.5, so a point at (10, 7) on the 16-unit grid lands at (15, 10.5).
    return QTransform::fromScale(grid / 16, grid / 16).map(drawing);
}

QPainterPath box(double left, double top, double right, double bottom, double radius = 0)
{
    // Takes edges rather than an origin and a size. A radius of 0 gives sharp corners.
    return roundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)), radius);
}

// A hollow rounded box whose walls are `wall` thick, inside the given edge.
QPainterPath frame(double left, double top, double right, double bottom, double radius, double wall = 1)
{
    // The inner box keeps the walls even around the corners by taking `wall` off the radius,
    // clamped at 0. A radius of 1.5 with wall 1 leaves 0.5 inside; 0.8 leaves 0.
    return box(left, top, right, bottom, radius)
        .subtracted(box(left + wall, top + wall, right - wall, bottom - wall, std::max(0.0, radius - wall)));
}

// The padlock of 16 pixels: an open body 12 x 8 under a shackle, every line
// one pixel wide on whole pixels; the shackle's top is flat between round
// corners, as a round arc of that size would smear.
QPainterPath lockOutline()
{
    // The clip box is wider than the frame and only cuts its lower part, removing the bottom wall
    // at y 8 to 9. The remaining legs reach y 7.5, half a pixel into the body's top wall at y 7 to
    // 8, so the two join.
    const QPainterPath shackle = frame(4, 1, 12, 9, 3).intersected(box(3, 0, 13, 7.5));
    return frame(2, 7, 14, 15, 1.5).united(shackle);
}

// Upright, so it stays on the pixels, and lopsided, so it is no "T": a
// striking face on the right of the handle, a claw bending down on the left.
QPainterPath hammerClaw() { return box(3, 2, 8, 4).united(box(2, 3, 4, 6, 0.8)); }

QPainterPath hammerFill16()
{
    // The handle starts at y 6, where the solid head ends, so head and handle touch without a
    // seam.
    return box(8, 1, 14, 6, 1).united(hammerClaw()).united(box(9, 6, 11, 15, 0.8));
}

// The same with a hollow face and handle; the handle's top wall is the
// face's bottom one.
QPainterPath hammerOutline16()
{
    return frame(8, 1, 14, 6, 1).united(hammerClaw()).united(frame(8, 5, 12, 15, 1));
}

// Badges sit in the lower right corner, on a disc knocked out of the symbol
// with a gap around it.
const QPointF badgeCentre{17.5, 17.5};
// The badge disc spans 12.3 to 22.7 on both axes.
constexpr double badgeRadius = 5.2;

QPainterPath badged(const QPainterPath& symbol, const QPainterPath& badge, double gap = 1.6)
{
    // The badge's outline 2 * gap wide reaches `gap` beyond its edge, so cutting badge and outline
    // from the symbol and adding the badge back leaves a clear band `gap` wide. The band follows
    // the badge's own shape, not only a disc.
    return symbol.subtracted(badge.united(outline(badge, 2 * gap))).united(badge);
}

QPainterPath clockBadge()
{
    // The hands run from 2.8 above the centre to the centre and on to 2 right and 1.2 down. Cut
    // from the disc, they show as gaps.
    const QPainterPath hands =
        stroked({badgeCentre + QPointF(0, -2.8), badgeCentre, badgeCentre + QPointF(2, 1.2)}, 1.4);
    return disc(badgeCentre, badgeRadius).subtracted(hands);
}

QPainterPath plusBadge()
{
    // Two bars 5.2 long and 1.6 wide, crossing at the centre, cut out of the disc.
    return disc(badgeCentre, badgeRadius)
        .subtracted(stroked({{badgeCentre.x() - 2.6, badgeCentre.y()}, {badgeCentre.x() + 2.6, badgeCentre.y()}}, 1.6))
        .subtracted(stroked({{badgeCentre.x(), badgeCentre.y() - 2.6}, {badgeCentre.x(), badgeCentre.y() + 2.6}}, 1.6));
}

QPainterPath minusBadge()
{
    // A single bar 5.6 long and 1.8 wide, cut out of the disc.
    return disc(badgeCentre, badgeRadius)
        .subtracted(stroked({{badgeCentre.x() - 2.8, badgeCentre.y()}, {badgeCentre.x() + 2.8, badgeCentre.y()}}, 1.8));
}

// A key lying flat: a round bow, a shaft and two bits.
QPainterPath keyBadge()
{
    // The bow's ring has its right edge at x 17.1, where the shaft begins. The bits hang from the
    // shaft at x 19.4 and 21.6.
    return outline(disc({14.6, 16}, 2.5), 1.8)
        .united(stroked({{17.1, 16}, {22, 16}}, 1.9))
        .united(stroked({{19.4, 16}, {19.4, 19}}, 1.7))
        .united(stroked({{21.6, 16}, {21.6, 18.4}}, 1.7));
}

// A head over a pair of shoulders, left of centre to leave a badge its
// corner; a `weight` above 0 draws them as outlines of that weight.
QPainterPath person(double weight = 0)
{
    QPainterPath shoulders;
    shoulders.moveTo(2.5, 21);
    // The arc runs clockwise from the left over the top of a circle of radius 7 centred on (9.5,
    // 21). Closing the subpath gives the shoulders a flat bottom at y 21.
    shoulders.arcTo(QRectF(2.5, 14, 14, 14), 180, -180);
    shoulders.closeSubpath();
    shoulders = rounded(shoulders.intersected(roundedRect(QRectF(2, 13, 15, 8), 0)), 1);
    const QPainterPath head = disc({9.5, 7.4}, 3.9);
    // Only a weight above 0 draws outlines; 0 or less returns the solid head and shoulders.
    if (weight > 0) {
        return outline(head, weight).united(outline(shoulders, weight));
    }
    return head.united(shoulders);
}

// A rounded square open at its upper right corner, where an arrow or a
// pencil leaves it.
QPainterPath openSquare()
{
    QPainterPath gap;
    gap.addRect(QRectF(11.5, 0, 12.5, 12.5));
    // The rectangle covers x from 11.5 and y up to 12.5. It removes the right part of the square's
    // top edge and the upper part of its right edge, leaving a gap at the corner.
    return outline(roundedRect(QRectF(3.5, 5.5, 15, 15), 3.5), 1.8).subtracted(gap);
}

QPainterPath shield()
{
    QPainterPath path;
    // The shield is symmetric about x 12: straight shoulders down to y 5.3, vertical sides to y
    // 11, then two cubic curves meeting at a point at y 21.5.
    path.moveTo(12, 2.5);
    path.lineTo(19.5, 5.3);
    path.lineTo(19.5, 11);
    path.cubicTo(19.5, 16, 16.2, 19.5, 12, 21.5);
    path.cubicTo(7.8, 19.5, 4.5, 16, 4.5, 11);
    path.lineTo(4.5, 5.3);
    path.closeSubpath();
    return path;
}

// A padlock: a solid body under a shackle whose arc starts at `shackleTop`,
// `inset` in from the body's sides.
QPainterPath padlock(const QRectF& body, double inset, double shackleTop, double weight)
{
    const double left = body.left() + inset;
    const double right = body.right() - inset;
    const double width = right - left;
    QPainterPath shackle;
    // The legs start half a unit below the body's top edge, so the stroked shackle overlaps the
    // body and joins it.
    shackle.moveTo(left, body.top() + 0.5);
    shackle.lineTo(left, shackleTop + width / 2);
    // A semicircle whose diameter is the distance between the legs, with its top at `shackleTop`.
    shackle.arcTo(QRectF(left, shackleTop, width, width), 180, -180);
    shackle.lineTo(right, body.top() + 0.5);
    // The corner radius scales with the body's width; the 6.6-wide body of lock.shield gets 2.5 *
    // 6.6 / 14, about 1.18.
    return outline(shackle, weight).united(roundedRect(body, 2.5 * body.width() / 14));
}

using Drawing = QPainterPath (*)();
// `name` is the lookup key. `draw` is a capture-less lambda converted to a plain function pointer,
// which is what lets the table be a constant array.
struct Symbol {
    std::string_view name;
    Drawing draw;
};

// std::array deduces its element type and count from these initialisers. Entries are found by a
// linear search on the name.
const std::array symbols{
    Symbol{"bolt", [] { return outline(bolt(), 1.7); }},
    Symbol{"bolt.fill", [] { return rounded(bolt(), 1.2); }},
    Symbol{"chevron.right", [] { return stroked({{9, 4.5}, {16.5, 12}, {9, 19.5}}, 2.4); }},
    Symbol{"circle", [] { return ring(); }},
    Symbol{"checkmark", [] { return stroked({{4.5, 12.5}, {9.5, 17.5}, {19.5, 6.5}}); }},
    Symbol{"checkmark.circle.fill",
           [] { return fullDisc().subtracted(stroked({{7.4, 12.4}, {10.7, 15.6}, {16.8, 8.7}})); }},
    Symbol{"xmark", [] { return cross(6); }},
    Symbol{"xmark.octagon.fill", [] { return rounded(octagon()).subtracted(cross(8.6)); }},
    Symbol{"exclamationmark.triangle",
           [] { return outline(triangle(), 1.8).united(exclamationGlyph(9, 13.4, 16.7)); }},
    Symbol{"exclamationmark.triangle.fill",
           [] { return rounded(triangle(), 2.2).subtracted(exclamationGlyph(9, 13.4, 16.7)); }},
    Symbol{"info.circle.fill",
           [] { return fullDisc().subtracted(stroked({{12, 11}, {12, 17}}).united(disc({12, 7.6}, 1.4))); }},
    Symbol{"questionmark.circle", [] { return ring().united(questionGlyph(0.8)); }},
    Symbol{"questionmark.circle.fill", [] { return fullDisc().subtracted(questionGlyph(0.8)); }},
    Symbol{"minus.circle.fill", [] { return fullDisc().subtracted(stroked({{7.5, 12}, {16.5, 12}}, 2.4)); }},
    Symbol{"stop.circle.fill",
           [] {
               QPainterPath square;
               // A 7.6-wide square starting at 8.2 is centred on 12 (8.2 + 3.8).
               square.addRoundedRect(QRectF(8.2, 8.2, 7.6, 7.6), 1.2, 1.2);
               return fullDisc().subtracted(square);
           }},
    Symbol{"pause.circle.fill",
           [] {
               // The two bars stand at 9.6 and 14.4, each 2.4 from the centre.
               return fullDisc().subtracted(stroked({{9.6, 8}, {9.6, 16}}).united(stroked({{14.4, 8}, {14.4, 16}})));
           }},
    Symbol{"play.fill", [] { return rounded(polygon({{7, 4.5}, {19.5, 12}, {7, 19.5}}), 2); }},
    Symbol{"plus", [] { return stroked({{12, 4.5}, {12, 19.5}}).united(stroked({{4.5, 12}, {19.5, 12}})); }},
    Symbol{"star", [] { return outline(star(), 1.7); }},
    Symbol{"star.fill", [] { return rounded(star(), 1.4); }},
    Symbol{"magnifyingglass",
           [] { return outline(disc({10.2, 10.2}, 6.3), 2).united(stroked({{14.9, 14.9}, {20.5, 20.5}}, 2.6)); }},
    Symbol{"clock.fill", [] { return fullDisc().subtracted(stroked({{12, 6.2}, {12, 12}, {15.8, 14.2}}, 2)); }},
    Symbol{"app.grid",
           [] {
               QPainterPath tiles;
               for (double x : {4.0, 13.5}) {
                   for (double y : {4.0, 13.5}) {
                       // Tiles 6.5 wide at 4 and 13.5 leave a gap of 3 between them and span 4 to
                       // 20.
                       tiles.addRoundedRect(QRectF(x, y, 6.5, 6.5), 1.8, 1.8);
                   }
               }
               return tiles;
           }},
    Symbol{"arrow.clockwise",
           [] { return outline(arc(centre, 7.5, 100, -290), 2.2).united(arrowhead({10.6, 4.3}, 0)); }},
    Symbol{"arrow.triangle.2.circlepath",
           [] {
               // Both arcs sweep 130 degrees clockwise on radius 7.5, each ending in an arrowhead.
               // The two headings, 75 and 255 degrees, differ by 180, so the pair turns the same
               // way round.
               return outline(arc(centre, 7.5, 160, -130), 2.2)
                   .united(arrowhead({18.5, 10.5}, 75))
                   .united(outline(arc(centre, 7.5, -20, -130), 2.2))
                   .united(arrowhead({5.5, 13.5}, 255));
           }},
    Symbol{"clock.arrow.circlepath",
           [] {
               // An arc sweeping 300 degrees clockwise from 200 degrees, an arrowhead of size 3.6
               // at its start side, and clock hands running from y 7.5 to the centre and on to
               // (15, 14).
               return outline(arc(centre, 8.5, 200, -300), 2).united(arrowhead({3.7, 14.9}, 110, 3.6))
                   .united(stroked({{12, 7.5}, {12, 12}, {15, 14}}, 2));
           }},
    Symbol{"forward.end.alt.fill",
           [] {
               // Two rounded triangles overlapping at x 11.5 to 12.5, then a bar standing at the
               // right edge.
               return rounded(polygon({{4, 5.5}, {12.5, 12}, {4, 18.5}}), 1.4)
                   .united(rounded(polygon({{11.5, 5.5}, {19, 12}, {11.5, 18.5}}), 1.4))
                   .united(roundedRect(QRectF(18.5, 5.5, 2.4, 13), 1));
           }},
    Symbol{"trash",
           [] {
               // The body is an open polyline, so it has no top edge of its own; the lid line at y
               // 6 closes it.
               return stroked({{4, 6}, {20, 6}}).united(stroked({{9.5, 6}, {9.5, 3.5}, {14.5, 3.5}, {14.5, 6}}, 1.8))
                   .united(outline(polyline({{6, 6}, {7.2, 20.5}, {16.8, 20.5}, {18, 6}}), 2));
           }},
    Symbol{"trash.fill",
           [] {
               // The filled body starts at y 7, inside the lid stroke that covers y 4.9 to 7.1.
               // Two slightly slanted slits are cut out of it.
               return stroked({{4, 6}, {20, 6}}).united(stroked({{9.5, 6}, {9.5, 3.5}, {14.5, 3.5}, {14.5, 6}}, 1.8))
                   .united(rounded(polygon({{6, 7}, {7.2, 20.5}, {16.8, 20.5}, {18, 7}}), 1.2))
                   .subtracted(stroked({{10, 10}, {10.3, 17.5}}, 1.4))
                   .subtracted(stroked({{14, 10}, {13.7, 17.5}}, 1.4));
           }},
    Symbol{"network",
           [] {
               QPainterPath meridian;
               meridian.addEllipse(centre, 4.2, 9.2);
               // The ring, a vertical ellipse 4.2 by 9.2 as a meridian, a full-width equator from
               // 3 to 21, and two shorter parallels at 7.5 and 16.5.
               return ring().united(outline(meridian, 1.6))
                   .united(stroked({{3, 12}, {21, 12}}, 1.6))
                   .united(stroked({{5, 7.5}, {19, 7.5}}, 1.4))
                   .united(stroked({{5, 16.5}, {19, 16.5}}, 1.4));
           }},
    Symbol{"cloud.fill",
           [] {
               // Three overlapping discs form the top. The rounded bar from y 14 to 18.5 fills in
               // below them and gives the cloud a flat base.
               return disc({8, 14}, 4.5).united(disc({13, 10.5}, 6)).united(disc({17.5, 14.5}, 4))
                   .united(roundedRect(QRectF(4, 14, 17, 4.5), 2.2));
           }},
    Symbol{"iphone",
           [] {
               // A rounded outline 11 by 19, with a short bar near its top.
               return outline(roundedRect(QRectF(6.5, 2.5, 11, 19), 2.6), 1.8)
                   .united(stroked({{10.5, 5}, {13.5, 5}}, 1.4));
           }},
    Symbol{"arrow.up.right",
           [] { return stroked({{6, 18}, {17.5, 6.5}}).united(stroked({{9, 6}, {18, 6}, {18, 15}})); }},
    Symbol{"arrow.down.circle",
           [] {
               // A ring holding a vertical shaft from 6.5 to 16.5 and a chevron whose point lies
               // at y 16.8.
               return ring().united(stroked({{12, 6.5}, {12, 16.5}}))
                   .united(stroked({{8, 12.8}, {12, 16.8}, {16, 12.8}}));
           }},
    Symbol{"tag.fill",
           [] {
               // A hexagon with one corner cut off, softened by 1.6, with a hole of radius 1.6 at
               // (7.5, 7.5).
               return rounded(polygon({{3, 4.5}, {3, 11.5}, {12.5, 21}, {21, 12.5}, {11.5, 3}, {4.5, 3}}), 1.6)
                   .subtracted(disc({7.5, 7.5}, 1.6));
           }},
    Symbol{"checklist",
           [] {
               QPainterPath list;
               for (double y : {6.0, 12.0, 18.0}) {
                   // Each row at y 6, 12 and 18 adds a tick from (3, y) down to (4.8, y + 1.6) and
                   // up to (7.8, y - 2), plus a bar from x 11 to 21. The list starts empty and is
                   // united row by row.
                   list = list.united(stroked({{3, y}, {4.8, y + 1.6}, {7.8, y - 2}}, 1.7))
                              .united(stroked({{11, y}, {21, y}}, 2));
               }
               return list;
           }},
    Symbol{"sparkles", [] { return sparkles(); }},
    Symbol{"person.crop.circle.fill",
           [] {
               const QPainterPath face = fullDisc();
               QPainterPath shoulders;
               shoulders.addEllipse(QPointF(12, 21.5), 7.5, 5.5);
               // The shoulders' ellipse is clipped to radius 8.8 before the cut, so a rim 10 - 8.8
               // = 1.2 wide stays around the bottom of the disc.
               return face.subtracted(disc({12, 9.5}, 3.8)).subtracted(shoulders.intersected(disc(centre, 8.8)));
           }},
    Symbol{"hammer", [] { return onPixelGrid(hammerOutline16()); }},
    Symbol{"hammer.fill", [] { return onPixelGrid(hammerFill16()); }},
    Symbol{"square.and.arrow.up",
           [] {
               // The box's top edge stops at 8.5 and resumes at 15.5, leaving room for the arrow
               // rising from y 14.5 to 3.5.
               return outline(polyline({{8.5, 9.5}, {5.5, 9.5}, {5.5, 21}, {18.5, 21}, {18.5, 9.5}, {15.5, 9.5}}), 1.8)
                   .united(stroked({{12, 3.5}, {12, 14.5}})).united(stroked({{8.5, 7}, {12, 3.5}, {15.5, 7}}));
           }},
    Symbol{"arrow.up.right.square",
           [] {
               // A rounded outline 17 wide, with a diagonal shaft and a corner arrowhead pointing
               // up and right inside it.
               return outline(roundedRect(QRectF(3.5, 3.5, 17, 17), 3.5), 1.8)
                   .united(stroked({{9, 15}, {15, 9}}, 2)).united(stroked({{10.5, 8.8}, {15.2, 8.8}, {15.2, 13.5}}, 2));
           }},
    Symbol{"line.3.horizontal.decrease.circle",
           [] {
               // Three bars centred on x 12, 10, 6.4 and 2.8 long, inside the ring.
               return ring().united(stroked({{7, 8.5}, {17, 8.5}}, 1.8)).united(stroked({{8.8, 12}, {15.2, 12}}, 1.8))
                   .united(stroked({{10.6, 15.5}, {13.4, 15.5}}, 1.8));
           }},
    Symbol{"bolt.badge.clock",
           [] {
               // Translate then scale maps a point p to 0.8 p + (1, 1). The bolt's x range 4.6 to
               // 19.4 becomes 4.68 to 16.52, and its y range 2 to 22 becomes 2.6 to 18.6, clearing
               // room for the badge.
               const QTransform smaller = QTransform().translate(1, 1).scale(0.8, 0.8);
               const QPainterPath smallBolt = smaller.map(rounded(bolt(), 1.2));
               return badged(smallBolt, clockBadge());
           }},
    Symbol{"calendar.badge.clock",
           [] {
               // A page outline with a header line at y 9 and two rings at x 7 and 14 above it.
               // The clock badge is knocked into its lower right.
               return badged(outline(roundedRect(QRectF(3, 4.5, 15, 14), 2.5), 1.8)
                                 .united(stroked({{3, 9}, {18, 9}}, 1.8))
                                 .united(stroked({{7, 2.8}, {7, 5.5}}, 1.8))
                                 .united(stroked({{14, 2.8}, {14, 5.5}}, 1.8)),
                             clockBadge());
           }},
    Symbol{"archivebox.fill",
           [] {
               // A lid bar from y 4 to 8.5 over a separate body starting at y 9.8, with a slot 5
               // long cut out of the body.
               return roundedRect(QRectF(3, 4, 18, 4.5), 1.2)
                   .united(rounded(polygon({{4.5, 9.8}, {19.5, 9.8}, {19.5, 20}, {4.5, 20}}), 1.4))
                   .subtracted(stroked({{9.5, 13}, {14.5, 13}}, 1.8));
           }},
    Symbol{"lock.circle",
           [] {
               QPainterPath shackle;
               shackle.moveTo(9.5, 11);
               shackle.lineTo(9.5, 9.5);
               // The legs end at y 11, just inside the body's top at 10.8, so shackle and body
               // join.
               shackle.arcTo(QRectF(9.5, 7, 5, 5), 180, -180);
               shackle.lineTo(14.5, 11);
               return ring().united(outline(shackle, 1.6)).united(roundedRect(QRectF(7.8, 10.8, 8.4, 6.4), 1.4));
           }},
    Symbol{"lock", [] { return onPixelGrid(lockOutline()); }},
    Symbol{"lock.slash",
           [] {
               // The slash runs corner to corner on the 16-unit grid. An outline 3.4 wide reaches
               // 1.7 from its centre line, 1 unit past the slash's own 0.7 half-width. The lock is
               // cut clear around it, the slash is added back, and the whole is scaled by 1.5.
               const QPainterPath slash = stroked({{1.5, 1.5}, {14.5, 14.5}}, 1.4);
               return onPixelGrid(lockOutline().subtracted(outline(slash, 3.4)).united(slash));
           }},
    Symbol{"lock.shield",
           [] { return outline(shield(), 1.8).united(padlock(QRectF(8.7, 11, 6.6, 5.2), 1.5, 7.6, 1.5)); }},
    Symbol{"gearshape",
           [] {
               QPainterPath gear = disc(centre, 7.2);
               for (int tooth = 0; tooth < 8; ++tooth) {
                   // Each tooth, a rounded bar from y 1.8 to 6.8, overlaps the disc whose top is
                   // at y 4.8. Translate, rotate, translate turns it by 45 * tooth degrees about
                   // the centre.
                   gear = gear.united(QTransform()
                                          .translate(12, 12)
                                          .rotate(45.0 * tooth)
                                          .translate(-12, -12)
                                          .map(roundedRect(QRectF(10.3, 1.8, 3.4, 5), 1)));
               }
               // The merged gear is softened and drawn as an outline, together with a hub ring of
               // radius 3.
               return outline(rounded(gear, 1), 1.7).united(outline(disc(centre, 3), 1.7));
           }},
    Symbol{"square.and.pencil",
           [] {
               // The pencil is built with its tip at the origin and its body along +x. Rotating by
               // -45 degrees with y pointing down turns the body toward the upper right, and the
               // translation puts the tip at (9.4, 14.6).
               const QTransform along = QTransform().translate(9.4, 14.6).rotate(-45);
               const QPainterPath pencil = along.map(rounded(polygon({{0, 0}, {3, -1.8}, {3, 1.8}}), 0.6)
                                                         .united(roundedRect(QRectF(3.6, -1.8, 10.6, 3.6), 0.8)));
               // An outline 2.4 wide cuts a 1.2 gap around the pencil where it crosses the square;
               // the pencil is then added back.
               return openSquare().subtracted(outline(pencil, 2.4)).united(pencil);
           }},
    Symbol{"arrow.up.forward.app",
           [] {
               // A diagonal shaft out of the square's open corner, with a head ending at (19.5,
               // 4.5).
               return openSquare().united(stroked({{9.5, 14.5}, {19.5, 4.5}})).united(
                   stroked({{12.5, 4.5}, {19.5, 4.5}, {19.5, 11.5}}));
           }},
    Symbol{"arrow.up.arrow.down.circle",
           [] {
               // An up arrow on the left at x 9.3 and a down arrow on the right at x 14.7, inside
               // the ring.
               return ring()
                   .united(stroked({{9.3, 16.8}, {9.3, 7.4}}, 1.8))
                   .united(stroked({{6.5, 10}, {9.3, 7.2}, {12.1, 10}}, 1.8))
                   .united(stroked({{14.7, 7.2}, {14.7, 16.6}}, 1.8))
                   .united(stroked({{11.9, 14}, {14.7, 16.8}, {17.5, 14}}, 1.8));
           }},
    Symbol{"doc.badge.plus",
           [] {
               // A sheet whose top right corner is cut from (12.5, 2.5) to (18, 8).
               const QPainterPath sheet = polygon({{4.5, 2.5}, {12.5, 2.5}, {18, 8}, {18, 21.5}, {4.5, 21.5}});
               // The fold line draws the cut corner's turned-down flap.
               const QPainterPath page = outline(sheet, 1.8).united(stroked({{12.5, 2.5}, {12.5, 8}, {18, 8}}, 1.8));
               return badged(page, plusBadge());
           }},
    Symbol{"person.badge.key", [] { return badged(person(1.8), keyBadge(), 1.3); }},
    Symbol{"person.badge.key.fill", [] { return badged(person(), keyBadge(), 1.3); }},
    Symbol{"person.badge.minus", [] { return badged(person(1.8), minusBadge()); }},
    Symbol{"arrow.triangle.branch",
           [] {
               // A curve from the main stem at (7.5, 15.5) up to (16.5, 7.5). A short stroke and a
               // triangle then end each line in an arrowhead at y 2.5.
               QPainterPath branch;
               branch.moveTo(7.5, 15.5);
               branch.cubicTo(7.5, 11, 16.5, 12.5, 16.5, 7.5);
               return stroked({{7.5, 21}, {7.5, 6.5}})
                   .united(outline(branch, line))
                   .united(stroked({{16.5, 7.5}, {16.5, 6.5}}))
                   .united(rounded(polygon({{7.5, 2.5}, {11, 7}, {4, 7}}), 1))
                   .united(rounded(polygon({{16.5, 2.5}, {20, 7}, {13, 7}}), 1));
           }},
    Symbol{"arrow.triangle.pull",
           [] {
               // Three rings of radius 2.2, a straight line between the two on the left, and a
               // bent line from the lower right ring ending in an arrowhead pointing left at x
               // 9.5.
               return outline(disc({6.5, 5}, 2.2), 1.7)
                   .united(outline(disc({6.5, 19}, 2.2), 1.7))
                   .united(stroked({{6.5, 7.2}, {6.5, 16.8}}, 1.9))
                   .united(outline(disc({17.5, 19}, 2.2), 1.7))
                   .united(stroked({{17.5, 16.8}, {17.5, 9.5}, {15, 6.5}, {12.5, 6.5}}, 1.9))
                   .united(rounded(polygon({{9.5, 6.5}, {13.5, 3.3}, {13.5, 9.7}}), 1));
           }},
    Symbol{"hand.tap.fill",
           [] {
               // The index finger raised under the tap's ripple, the other
               // fingers folded into a fist beside it, the thumb against it.
               const QPainterPath finger = box(5, 3.5, 8, 12, 1.5);
               const QPainterPath fist = box(9, 8, 14, 13.5, 1.2).united(box(5, 11, 13.5, 15, 1.5));
               const QPainterPath thumb = box(2.5, 9, 5.5, 12.5, 1.2);
               // Cut from above the fist, so no edge of the cut lies on one of the fist.
               const QPainterPath folds = box(10, 7, 11, 10).united(box(12, 7, 13, 10));
               // The arc sweeps 150 degrees counter-clockwise from 15 degrees around (6.5, 4.5),
               // arching over the fingertip. The flat caps end it square.
               const QPainterPath ripple = outline(arc({6.5, 4.5}, 3, 15, 150), 1, Qt::FlatCap);
               return onPixelGrid(finger.united(fist).united(thumb).subtracted(folds).united(ripple));
           }},
    Symbol{"wrench.and.screwdriver.fill",
           [] {
               // Each tool told by its end: the wrench's open jaw at the top
               // right, the screwdriver's thick handle at the bottom right.
               const QPointF head{11.4, 4.6};
               // A disc with a hole, opened by a thick stroke toward (16, 0) to make the jaw, with
               // a handle running down to the left.
               const QPainterPath wrench = disc(head, 4.2)
                                               .subtracted(disc(head, 1.8))
                                               .subtracted(stroked({head, {16, 0}}, 2.6))
                                               .united(stroked({{2.6, 13.4}, {8.6, 7.4}}, 1.8));
               // A thin shaft, a collar 2.2 wide, then a handle 4.4 wide from (9.8, 9.8) to (13,
               // 13).
               const QPainterPath screwdriver = stroked({{2, 2}, {8, 8}}, 1.2)
                                                    .united(stroked({{7.6, 7.6}, {9, 9}}, 2.2))
                                                    .united(stroked({{9.8, 9.8}, {13, 13}}, 4.4));
               // Cutting the screwdriver's outline, 2.2 wide, out of the wrench leaves a 1.1 gap
               // where they cross before the screwdriver is added on top.
               return onPixelGrid(wrench.subtracted(outline(screwdriver, 2.2)).united(screwdriver));
           }},
    Symbol{"testtube.2",
           [] {
               QPainterPath tubes;
               for (double x : {7.5, 16.5}) {
                   QPainterPath glass;
                   glass.moveTo(x - 2.6, 4.5);
                   glass.lineTo(x - 2.6, 17.8);
                   // The arc starts at the left of a 5.2 box and sweeps 180 degrees
                   // counter-clockwise through the bottom, giving each tube a round base.
                   glass.arcTo(QRectF(x - 2.6, 15.2, 5.2, 5.2), 180, 180);
                   glass.lineTo(x + 2.6, 4.5);
                   QPainterPath liquid;
                   // The liquid is the part of the closed tube below y 12.
                   liquid.addRect(QRectF(x - 2.6, 12, 5.2, 9));
                   QPainterPath inside = glass;
                   inside.closeSubpath();
                   // A rim stroke 7.2 wide at y 4 overhangs each tube's walls.
                   tubes = tubes.united(outline(glass, 1.6))
                               .united(stroked({{x - 3.6, 4}, {x + 3.6, 4}}, 1.8))
                               .united(inside.intersected(liquid));
               }
               return tubes;
           }},
    Symbol{"square.stack.3d.up",
           [] {
               // A diamond outline on top, with two open chevrons below at y 12 to 16.3 and 16.5
               // to 20.8.
               return outline(polygon({{12, 3}, {21, 7.5}, {12, 12}, {3, 7.5}}), 1.8)
                   .united(stroked({{3.5, 12}, {12, 16.3}, {20.5, 12}}, 1.8))
                   .united(stroked({{3.5, 16.5}, {12, 20.8}, {20.5, 16.5}}, 1.8));
           }},
    Symbol{"sparkle.magnifyingglass",
           [] {
               // A magnifier whose lens holds a sparkle of radius 4.4 at its centre.
               return outline(disc({10.2, 10.2}, 6.8), 2)
                   .united(stroked({{15.2, 15.2}, {20.5, 20.5}}, 2.6))
                   .united(sparkle({10.2, 10.2}, 4.4));
           }},
    Symbol{"puzzlepiece.extension",
           [] {
               // A square piece with round knobs on narrow necks on its top
               // and right sides.
               QPainterPath piece;
               piece.moveTo(3, 9);
               piece.lineTo(7.5, 9);
               piece.lineTo(7.5, 7.7);
               // The knob's circle is centred on (9.5, 5.6) with radius 2.9, and the start angle
               // 226.4 puts the arc's first point at (7.5, 7.7), where the neck line ends. The
               // -272.8 sweep is symmetric about the top, so it ends over the other neck side at x
               // 11.5.
               piece.arcTo(QRectF(6.6, 2.7, 5.8, 5.8), 226.4, -272.8);
               piece.lineTo(11.5, 9);
               piece.lineTo(16, 9);
               piece.lineTo(16, 13.5);
               piece.lineTo(17.3, 13.5);
               // The second knob's circle is centred on (19.4, 15.5). Its arc is symmetric about
               // the right side, between the neck lines at y 13.5 and 17.5.
               piece.arcTo(QRectF(16.5, 12.6, 5.8, 5.8), 136.4, -272.8);
               piece.lineTo(16, 17.5);
               piece.lineTo(16, 22);
               piece.lineTo(3, 22);
               piece.closeSubpath();
               return outline(piece, 1.8);
           }},
    // A brand's name for machine intelligence: drawn neutrally, as sparkles
    // in a ring.
    Symbol{"apple.intelligence",
           [] {
               // Translate, scale, translate maps p to 0.6 (p - (12.5, 12)) + (12, 12), so the
               // sparkles' point (12.5, 12) lands on the centre at 60 percent size.
               const QTransform inside = QTransform().translate(12, 12).scale(0.6, 0.6).translate(-12.5, -12);
               return ring().united(inside.map(sparkles()));
           }},
};

const Symbol* findSymbol(std::string_view name)
{
    // If a name appeared twice, find_if would return the first entry.
    const auto found = std::find_if(symbols.begin(), symbols.end(), [&](const Symbol& s) { return s.name == name; });
    // The pointer refers into a namespace-scope constant array, so it stays valid for the
    // program's lifetime.
    return found == symbols.end() ? nullptr : &*found;
}

}  // namespace

std::optional<QPainterPath> symbolPath(std::string_view name)
{
    const Symbol* symbol = findSymbol(name);
    // An unknown name gives nullopt, leaving the choice of fallbackSymbolPath to the caller.
    if (symbol == nullptr) {
        return std::nullopt;
    }
    // The drawing function runs on every call, so each result is a separate path built from
    // scratch.
    return symbol->draw();
}

QPainterPath fallbackSymbolPath()
{
    return fallback();
}

}  // namespace orvanta::design
