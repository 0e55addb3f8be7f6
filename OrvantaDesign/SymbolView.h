#pragma once
// An image drawn as a template: its shape in a colour token, at a fixed side,
// optionally turned about its centre (the collapsible card's chevron).

#include "OrvantaDesign/DesignColor.h"

#include <QIcon>
#include <QWidget>

namespace orvanta::design {

class SymbolView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double rotation READ rotation WRITE setRotation)

public:
    SymbolView(QIcon icon, DesignColorToken color, int side, QWidget* parent = nullptr);

    [[nodiscard]] double rotation() const { return rotation_; }
    // Degrees, clockwise.
    void setRotation(double degrees);
    void setSide(int side);

    [[nodiscard]] QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QIcon icon_;
    DesignColorToken color_;
    int side_;
    double rotation_ = 0;
};

}  // namespace orvanta::design
