#include "app/Qt/Tray/TrayIcon.h"

#include "OrvantaDesign/DesignSymbol.h"
#include "app/Qt/Tray/TrayBolt.h"
#include "app/StatusIcons.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace orvanta {
namespace {

using BoltImage = std::function<QImage(int side)>;

void paintBolt(QPainter& painter, const QRectF& rect, const BoltImage& draw)
{
    const double side = std::min(rect.width(), rect.height());
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const int pixels = int(std::lround(side * ratio));
    if (pixels <= 0) {
        return;
    }
    QImage image = draw(pixels);
    image.setDevicePixelRatio(ratio);
    // On whole device pixels, so that no line is split across two.
    const auto snapped = [ratio](double at) { return std::round(at * ratio) / ratio; };
    const QPointF corner = rect.center() - QPointF(side / 2, side / 2);
    painter.drawImage(QPointF(snapped(corner.x()), snapped(corner.y())), image);
}

// The bolt of `name`, filled or not; nothing for other symbols.
std::optional<bool> boltFilled(const std::string& name)
{
    if (name == activeIconName() || name == inactiveIconName()) {
        return name == activeIconName();
    }
    return std::nullopt;
}

QIcon boltIcon(BoltImage draw)
{
    // No icon name: a host that finds a name looks it up in its icon theme
    // first and may show the theme's picture instead of this one.
    return design::drawnIcon([draw = std::move(draw)](QPainter& painter, const QRectF& rect, QIcon::Mode) {
        paintBolt(painter, rect, draw);
    });
}

}  // namespace

QIcon trayIcon(const std::string& name)
{
    if (const std::optional<bool> filled = boltFilled(name)) {
        return boltIcon([filled = *filled](int side) { return twoToneBoltImage(side, filled); });
    }
    return design::designSymbolIcon(name, trayInk);
}

QIcon trayIcon(const std::string& name, const QColor& ink)
{
    if (const std::optional<bool> filled = boltFilled(name)) {
        return boltIcon([filled = *filled, ink](int side) { return inkedBoltImage(side, filled, ink); });
    }
    return design::designSymbolIcon(name, ink);
}

}  // namespace orvanta
