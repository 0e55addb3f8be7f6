/*
 * Draws the library's symbols through a QIconEngine that repaints a stored drawing function at
 * each requested size instead of scaling a bitmap. designSymbolIcon wraps paintDesignSymbol in
 * such a function, with its own copy of the name and an optional fixed colour that is only applied
 * at paint time.
 */
#include "OrvantaDesign/DesignSymbol.h"

#include "OrvantaDesign/SymbolPaths.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace orvanta::design {
namespace {

// Draws its picture afresh for every size and mode asked.
class DrawnIconEngine final : public QIconEngine {
public:
    DrawnIconEngine(IconDrawing draw, QString name) : draw_(std::move(draw)), name_(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        draw_(*painter, rect, mode);
    }

    // `size` is in device pixels: QIcon asks for the scaled size and sets the
    // device pixel ratio of the result itself.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Filled transparent first, because a new QPixmap's contents are undefined and the symbol
        // fills only its path.
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    // Every size is honoured exactly as asked, so QIcon never rescales the result.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(draw_, name_); }
    QString key() const override { return QStringLiteral("OrvantaDrawnIcon"); }
    QString iconName() override { return name_; }
    bool isNull() override { return false; }

private:
    IconDrawing draw_;
    QString name_;
};

// The fixed colour, or the palette's text colour at the time of drawing;
// the disabled mode is fainter.
QColor symbolColor(const std::optional<QColor>& fixed, QIcon::Mode mode)
{
    const bool disabled = mode == QIcon::Disabled;
    if (fixed) {
        QColor color = *fixed;
        if (disabled) {
            // E.g. an opaque colour gets alpha 0.4, and a half-transparent one 0.2.
            color.setAlphaF(color.alphaF() * 0.4f);
        }
        return color;
    }
    const QPalette palette = QGuiApplication::palette();
    return palette.color(disabled ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
}

QIcon symbolIcon(std::string_view symbolName, std::optional<QColor> color)
{
    return drawnIcon(
        [name = std::string(symbolName), color](QPainter& painter, const QRectF& rect, QIcon::Mode mode) {
            paintDesignSymbol(painter, rect, name, symbolColor(color, mode));
        },
        QString::fromUtf8(symbolName.data(), qsizetype(symbolName.size())));
}

}  // namespace

bool isDrawnDesignSymbol(std::string_view symbolName)
{
    return symbolPath(symbolName).has_value();
}

void paintDesignSymbol(QPainter& painter, const QRectF& rect, std::string_view symbolName, const QColor& color)
{
    // E.g. a 32×20 rect gives side 20, placed 6 from its left edge; an empty rect draws nothing.
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0) {
        return;
    }
    // save/restore leaves the caller's transform and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    // Maps grid units to pixels: with a 24-unit grid, a 48-pixel side scales by 2.
    painter.scale(side / symbolGrid, side / symbolGrid);
    painter.fillPath(symbolPath(symbolName).value_or(fallbackSymbolPath()), color);
    painter.restore();
}

QIcon drawnIcon(IconDrawing draw, QString name)
{
    return QIcon(new DrawnIconEngine(std::move(draw), std::move(name)));
}

QIcon designSymbolIcon(std::string_view symbolName)
{
    return symbolIcon(symbolName, std::nullopt);
}

QIcon designSymbolIcon(std::string_view symbolName, const QColor& color)
{
    return symbolIcon(symbolName, color);
}

}  // namespace orvanta::design
