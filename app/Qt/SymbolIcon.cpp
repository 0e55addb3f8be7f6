/*
 * Draws the tray bolt into an icon at six pixmap sizes: filled white for "bolt.fill", and as an
 * outline for any other name.
 */
#include "app/Qt/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvanta {

namespace {

// A bolt on a 24-unit grid, scaled to the pixmap.
QPainterPath boltPath(qreal size) {
    // For size 16 a unit is 16/24 ≈ 0.67 px, so the top point (14, 2) lands at about (9.3, 1.3).
    const qreal unit = size / 24.0;
    QPainterPath path;
    path.moveTo(14 * unit, 2 * unit);
    path.lineTo(4 * unit, 14 * unit);
    path.lineTo(11 * unit, 14 * unit);
    path.lineTo(9 * unit, 22 * unit);
    path.lineTo(20 * unit, 9 * unit);
    path.lineTo(13 * unit, 9 * unit);
    path.closeSubpath();
    return path;
}

QPixmap bolt(int size, bool filled) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(Qt::white);
    painter.setPen(QPen(QColor(40, 40, 40), size / 16.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(filled ? QBrush(ink) : QBrush(Qt::NoBrush));
    painter.drawPath(boltPath(size));
    // The outline is a dark stroke with a thinner white stroke drawn over it, e.g. 4 px dark and
    // about 2.7 px white at size 64.
    if (!filled) {
        painter.setPen(QPen(ink, size / 24.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(boltPath(size));
    }
    return pixmap;
}

}  // namespace

QIcon symbolIcon(std::string_view name) {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(bolt(size, name == "bolt.fill"));
    }
    return icon;
}

}  // namespace orvanta
