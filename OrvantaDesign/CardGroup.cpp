#include "OrvantaDesign/CardGroup.h"

#include <QVBoxLayout>

#include <cmath>

namespace orvanta::design {

CardGroup::CardGroup(double spacing, const std::vector<QWidget*>& content, QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(int(std::lround(spacing)));
    for (QWidget* card : content) {
        addCard(card);
    }
}

void CardGroup::addCard(QWidget* card)
{
    column_->addWidget(card, 0, Qt::AlignHCenter);
}

}  // namespace orvanta::design
