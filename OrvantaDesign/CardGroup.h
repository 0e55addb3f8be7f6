#pragma once
// Cards in a column, `spacing` points apart, centred horizontally; a card
// that takes the full width (a collapsible card) spans the column.

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace orvanta::design {

class CardGroup : public QWidget {
    Q_OBJECT

public:
    CardGroup(double spacing, const std::vector<QWidget*>& content, QWidget* parent = nullptr);

    void addCard(QWidget* card);

private:
    QVBoxLayout* column_;
};

}  // namespace orvanta::design
