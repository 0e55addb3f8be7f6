#include "app/Qt/TrayIcon.h"

#include "OrvantaDesign/DesignSymbol.h"
#include "OrvantaDesign/SymbolPaths.h"
#include "app/StatusIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPixmap>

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

class TrayBoltEngine final : public QIconEngine {
public:
    explicit TrayBoltEngine(bool filled) : filled_(filled) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        const double side = std::min(rect.width(), rect.height());
        if (side <= 0) {
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(QRectF(rect).center() - QPointF(side / 2, side / 2));
        // The filled bolt is the line with its inside filled too, so both
        // share one silhouette, edge pixels and all.
        const TrayBolt bolt = trayBolt(side);
        painter->fillPath(bolt.line, trayInk);
        if (filled_) {
            painter->fillPath(bolt.shape, trayInk);
        }
        painter->restore();
    }

    // `size` is in device pixels; QIcon sets the pixel ratio of the result.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }
    QIconEngine* clone() const override { return new TrayBoltEngine(filled_); }
    QString key() const override { return QStringLiteral("OrvantaTrayBolt"); }
    bool isNull() override { return false; }

private:
    bool filled_;
};

}  // namespace

QIcon trayIcon(const std::string& name)
{
    if (name == activeIconName() || name == inactiveIconName()) {
        return QIcon(new TrayBoltEngine(name == activeIconName()));
    }
    return design::designSymbolIcon(name, trayInk);
}

}  // namespace orvanta
