#pragma once
// A padded block of content drawn as a glass pane or as a solid raised panel
// whose 1-point outline lies inside its edge. The card draws behind its
// content; its children stay individually reachable for accessibility.

#include "OrvantaDesign/CardModifier.h"

#include <QWidget>

class QPainter;
class QPen;
class QRectF;

namespace orvanta::design {

class Card : public QWidget {
    Q_OBJECT

public:
    Card(CardStyle style, double cornerRadius, double padding, QWidget* content, QWidget* parent = nullptr);

    [[nodiscard]] const CardModifier& modifier() const { return modifier_; }
    [[nodiscard]] QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

    // The corner radius as drawn: never more than half the shorter side.
    [[nodiscard]] double edgeRadius() const;

    // Draws a line of `pen` whose whole width lies inside the rounded edge
    // `bounds` with `radius`.
    static void strokeInsideEdge(QPainter& painter, const QRectF& bounds, double radius, const QPen& pen);

private:
    void paintSolid(QPainter& painter, const QRectF& bounds, double radius) const;

    CardModifier modifier_;
    QWidget* content_;
};

}  // namespace orvanta::design
