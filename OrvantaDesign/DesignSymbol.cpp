#include "OrvantaDesign/DesignSymbol.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

namespace orvanta::design {
namespace {

// Every symbol is one filled path on a 24 x 24 grid; strokes are turned into
// outlines first, so a filled symbol can knock a glyph out of its shape.
constexpr double grid = 24;
constexpr double line = 2.2;  // the weight of every glyph stroke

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
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path = polyline(points);
    path.closeSubpath();
    return path;
}

QPainterPath stroked(std::initializer_list<QPointF> points, double width = line)
{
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
    return shape.united(outline(shape, softness)).simplified();
}

const QPointF centre{12, 12};
QPainterPath fullDisc() { return disc(centre, 10); }
QPainterPath ring() { return outline(disc(centre, 9.2), 1.8); }

QPainterPath questionGlyph(double scale = 1)
{
    QPainterPath hook;
    hook.moveTo(9, 9.5);
    hook.arcTo(QRectF(9, 6.5, 6, 6), 180, -270);
    hook.lineTo(12, 14);
    QPainterPath glyph = outline(hook, line).united(disc({12, 17.6}, 1.35));
    return QTransform().translate(12, 12).scale(scale, scale).translate(-12, -12).map(glyph);
}

QPainterPath exclamationGlyph(double top, double bottom, double dot)
{
    return stroked({{12, top}, {12, bottom}}).united(disc({12, dot}, 1.35));
}

QPainterPath triangle() { return polygon({{12, 3}, {21.5, 20}, {2.5, 20}}); }

QPainterPath octagon()
{
    QPolygonF points;
    for (int i = 0; i < 8; ++i) {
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
    return stroked({{inset, inset}, {grid - inset, grid - inset}})
        .united(stroked({{grid - inset, inset}, {inset, grid - inset}}));
}

QPainterPath fallback()
{
    QPainterPath square;
    square.addRoundedRect(QRectF(3, 3, 18, 18), 4, 4);
    QPainterPathStroker stroker;
    stroker.setWidth(1.6);
    stroker.setDashPattern({2.2, 1.6});
    return stroker.createStroke(square).united(questionGlyph(0.72));
}

using Drawing = QPainterPath (*)();
struct Symbol {
    std::string_view name;
    Drawing draw;
};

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
               square.addRoundedRect(QRectF(8.2, 8.2, 7.6, 7.6), 1.2, 1.2);
               return fullDisc().subtracted(square);
           }},
    Symbol{"pause.circle.fill",
           [] { return fullDisc().subtracted(stroked({{9.6, 8}, {9.6, 16}}).united(stroked({{14.4, 8}, {14.4, 16}}))); }},
    Symbol{"play.fill", [] { return rounded(polygon({{7, 4.5}, {19.5, 12}, {7, 19.5}}), 2); }},
    Symbol{"plus", [] { return stroked({{12, 4.5}, {12, 19.5}}).united(stroked({{4.5, 12}, {19.5, 12}})); }},
    Symbol{"star", [] { return outline(star(), 1.7); }},
    Symbol{"star.fill", [] { return rounded(star(), 1.4); }},
    Symbol{"magnifyingglass",
           [] { return outline(disc({10.2, 10.2}, 6.3), 2).united(stroked({{14.9, 14.9}, {20.5, 20.5}}, 2.6)); }},
    Symbol{"clock.fill", [] { return fullDisc().subtracted(stroked({{12, 6.2}, {12, 12}, {15.8, 14.2}}, 2)); }},
    Symbol{"lock",
           [] {
               QPainterPath shackle;
               shackle.moveTo(8, 11);
               shackle.lineTo(8, 8);
               shackle.arcTo(QRectF(8, 4, 8, 8), 180, -180);
               shackle.lineTo(16, 11);
               QPainterPath body;
               body.addRoundedRect(QRectF(5, 10.5, 14, 10.5), 2.5, 2.5);
               return outline(shackle, 2).united(body);
           }},
};

const Symbol* findSymbol(std::string_view name)
{
    const auto found = std::find_if(symbols.begin(), symbols.end(), [&](const Symbol& s) { return s.name == name; });
    return found == symbols.end() ? nullptr : &*found;
}

QPainterPath symbolPath(std::string_view name)
{
    const Symbol* symbol = findSymbol(name);
    return symbol ? symbol->draw() : fallback();
}

class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(std::string name, std::optional<QColor> color) : name_(std::move(name)), color_(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        paintDesignSymbol(*painter, rect, name_, colorFor(mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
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

    QIconEngine* clone() const override { return new SymbolIconEngine(name_, color_); }
    QString key() const override { return QStringLiteral("OrvantaDesignSymbol"); }
    QString iconName() override { return QString::fromStdString(name_); }
    bool isNull() override { return false; }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        const bool disabled = mode == QIcon::Disabled;
        if (color_) {
            QColor color = *color_;
            if (disabled) {
                color.setAlphaF(color.alphaF() * 0.4f);
            }
            return color;
        }
        const QPalette palette = QGuiApplication::palette();
        return palette.color(disabled ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
    }

    std::string name_;
    std::optional<QColor> color_;
};

}  // namespace

bool isDrawnDesignSymbol(std::string_view symbolName)
{
    return findSymbol(symbolName) != nullptr;
}

void paintDesignSymbol(QPainter& painter, const QRectF& rect, std::string_view symbolName, const QColor& color)
{
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / grid, side / grid);
    painter.fillPath(symbolPath(symbolName), color);
    painter.restore();
}

QIcon designSymbolIcon(std::string_view symbolName)
{
    return QIcon(new SymbolIconEngine(std::string(symbolName), std::nullopt));
}

QIcon designSymbolIcon(std::string_view symbolName, const QColor& color)
{
    return QIcon(new SymbolIconEngine(std::string(symbolName), color));
}

}  // namespace orvanta::design
