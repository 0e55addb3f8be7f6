#include "app/Qt/TrayIcon.h"

#include "OrvantaDesign/DesignSymbol.h"
#include "OrvantaDesign/SymbolPaths.h"
#include "app/StatusIcons.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>

namespace orvanta {
namespace {

// The bolt's line, in device pixels: at least two, so that at 16 px the
// slanted edges still close into a line that hides the panel behind it.
double lineWidth(double side) { return std::max(2.0, side / 10); }

struct TrayBolt {
    QPainterPath shape;
    QPainterPath line;  // centred on the shape's edge
};

// The bolt fitted into a square of `side` device pixels with its line.
TrayBolt trayBolt(double side)
{
    const QPainterPath bolt = design::symbolPath(activeIconName()).value_or(design::fallbackSymbolPath());
    const QRectF bounds = bolt.boundingRect();
    const double line = lineWidth(side);
    const double room = side - line;
    const double scale = std::min(room / bounds.width(), room / bounds.height());
    const QPainterPath shape = QTransform()
                                   .translate(side / 2, side / 2)
                                   .scale(scale, scale)
                                   .translate(-bounds.center().x(), -bounds.center().y())
                                   .map(bolt);
    QPainterPathStroker stroker;
    stroker.setWidth(line);
    stroker.setJoinStyle(Qt::RoundJoin);
    return {shape, stroker.createStroke(shape)};
}

void paintTrayBolt(QPainter& painter, const QRectF& rect, bool filled)
{
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center() - QPointF(side / 2, side / 2));
    // The filled bolt is the line with its inside filled too, so both share
    // one silhouette, edge pixels and all.
    const TrayBolt bolt = trayBolt(side);
    painter.fillPath(bolt.line, trayInk);
    if (filled) {
        painter.fillPath(bolt.shape, trayInk);
    }
    painter.restore();
}

}  // namespace

QIcon trayIcon(const std::string& name)
{
    if (name == activeIconName() || name == inactiveIconName()) {
        const bool filled = name == activeIconName();
        // Nameless: a status-notifier host looks a named icon up in its icon
        // theme first and would show the theme's picture instead of ours.
        return design::drawnIcon([filled](QPainter& painter, const QRectF& rect,
                                          QIcon::Mode) { paintTrayBolt(painter, rect, filled); });
    }
    return design::designSymbolIcon(name, trayInk);
}

}  // namespace orvanta
