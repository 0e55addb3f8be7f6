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

class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(std::string name, std::optional<QColor> color) : name_(std::move(name)), color_(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        paintDesignSymbol(*painter, rect, name_, colorFor(mode));
    }

    // `size` is in device pixels: QIcon asks for the scaled size and sets the
    // device pixel ratio of the result itself.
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
    return symbolPath(symbolName).has_value();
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
    painter.scale(side / symbolGrid, side / symbolGrid);
    painter.fillPath(symbolPath(symbolName).value_or(fallbackSymbolPath()), color);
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
