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

// Centred, unless the card takes all the width it is offered (a layout
// alignment would hold it to its preferred width).
void CardGroup::addCard(QWidget* card)
{
    const bool fillsWidth = (card->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) != 0;
    column_->addWidget(card, 0, fillsWidth ? Qt::Alignment() : Qt::AlignHCenter);
}

}  // namespace orvanta::design
