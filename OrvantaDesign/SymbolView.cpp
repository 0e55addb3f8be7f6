/*
 * Draws the icon as a template. Its pixmap is rendered at the device pixel ratio, every opaque
 * pixel is repainted in the resolved colour token, and the result is drawn rotated about the
 * widget's centre. Environment changes trigger a repaint so the token resolves again.
 */
#include "OrvantaDesign/SymbolView.h"

#include "OrvantaDesign/DesignEnvironment.h"

#include <QPainter>

namespace orvanta::design {

SymbolView::SymbolView(QIcon icon, DesignColorToken color, int side, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), color_(color), side_(side)
{
    setFixedSize(side_, side_);
}

void SymbolView::setRotation(double degrees)
{
    rotation_ = degrees;
    update();
}

void SymbolView::setSide(int side)
{
    side_ = side;
    setFixedSize(side_, side_);
}

bool SymbolView::event(QEvent* event)
{
    if (event->type() == designEnvironmentChangeEvent()) {
        update();
    }
    return QWidget::event(event);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    const qreal scale = devicePixelRatioF();
    QPixmap shape = icon_.pixmap(QSize(side_, side_), scale);
    {
        QPainter tint(&shape);
        // SourceIn keeps the pixmap's alpha and replaces only its colour, so the tint fills the
        // shape and nothing else.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shape.rect(), color_.resolve(this));
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Move to the centre, rotate, then move back by half a side so the turn is about the centre.
    // For side 16 that means translate to (8, 8), rotate, then translate by (-8, -8).
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(rotation_);
    painter.translate(-side_ / 2.0, -side_ / 2.0);
    painter.drawPixmap(QRectF(0, 0, side_, side_), shape, shape.rect());
}

}  // namespace orvanta::design
