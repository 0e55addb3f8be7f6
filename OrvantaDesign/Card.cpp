#include "OrvantaDesign/Card.h"

#include "OrvantaDesign/DesignAccessibility.h"
#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/DesignEnvironment.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanta::design {
namespace {

constexpr double outlineWidth = 1;

// Glass is told apart from the page by its tint alone, never by an outline.
// A pale tint over a light page all but vanishes, so light glass is smoked as
// well: it dims what lies behind it enough to keep 1.3:1 even along its top
// edge, where the sheen is brightest. Dark glass stands apart by its tint.
void paintGlass(QPainter& painter, const QWidget* card, const QRectF& bounds, double radius)
{
    const bool dark = colorScheme(card) == ColorScheme::dark;
    QColor tint = DesignColor::Background::secondary.resolve(card);
    tint.setAlphaF(0.55f);
    QLinearGradient sheen(bounds.topLeft(), bounds.bottomLeft());
    sheen.setColorAt(0, QColor(255, 255, 255, dark ? 28 : 20));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(bounds, radius, radius);
    if (!dark) {
        painter.setBrush(QColor(0, 0, 0, 31));
        painter.drawRoundedRect(bounds, radius, radius);
    }
    painter.setBrush(sheen);
    painter.drawRoundedRect(bounds, radius, radius);
}

}  // namespace

void Card::paintSolid(QPainter& painter, const QRectF& bounds, double radius) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignColor::Background::elevated.resolve(this));
    painter.drawRoundedRect(bounds, radius, radius);

    QPen outline(DesignColor::border.resolve(this), outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    outline.setMiterLimit(10);
    strokeInsideEdge(painter, bounds, radius, outline);
}

Card::Card(CardStyle style, double cornerRadius, double padding, QWidget* content, QWidget* parent)
    : QWidget(parent), modifier_{style, cornerRadius, padding}, content_(content)
{
    installDesignAccessibility();
    auto* layout = new QVBoxLayout(this);
    const int margin = int(std::lround(padding));
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    layout->addWidget(content_);
}

bool Card::event(QEvent* event)
{
    if (event->type() == designEnvironmentChangeEvent()) {
        update();
    }
    return QWidget::event(event);
}

double Card::edgeRadius() const
{
    return std::min(modifier_.cornerRadius, std::min<double>(width(), height()) / 2);
}

// Inset by half the line width, the corners by as much, so the whole line
// lies inside the edge and follows its curve.
void Card::strokeInsideEdge(QPainter& painter, const QRectF& bounds, double radius, const QPen& pen)
{
    const double inset = pen.widthF() / 2;
    const double insetRadius = std::max(0.0, radius - inset);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), insetRadius, insetRadius);
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const double radius = edgeRadius();
    if (modifier_.style == CardStyle::glass) {
        paintGlass(painter, this, bounds, radius);
    } else {
        paintSolid(painter, bounds, radius);
    }
}

Card* CardModifier::apply(QWidget* content, QWidget* parent) const
{
    return new Card(style, cornerRadius, padding, content, parent);
}

Card* card(QWidget* content, CardStyle style, double cornerRadius, double padding, QWidget* parent)
{
    return CardModifier{style, cornerRadius, padding}.apply(content, parent);
}

}  // namespace orvanta::design
