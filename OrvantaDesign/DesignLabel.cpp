/*
 * Builds a row of a 16-unit primary-coloured symbol and a body-font title; both public
 * constructors delegate to the private one, then set the title as plain or localised text.
 */
#include "OrvantaDesign/DesignLabel.h"

#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/DesignFont.h"
#include "OrvantaDesign/SymbolView.h"
#include "OrvantaDesign/TokenLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>

namespace orvanta::design {

DesignLabel::DesignLabel(DesignIcon icon, QWidget* parent)
    : QWidget(parent),
      icon_(new SymbolView(icon.image(), DesignColor::Text::primary, 16)),
      title_(new TokenLabel(DesignFont::body, DesignColor::Text::primary))
{
    // icon_ and title_ are created without a parent; adding them to this layout reparents them to
    // the label, which owns them, and the title's stretch of 1 gives it all spare width.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(title_, 1, Qt::AlignVCenter);
}

DesignLabel::DesignLabel(const QString& title, DesignIcon icon, QWidget* parent) : DesignLabel(icon, parent)
{
    title_->setText(title);
}

DesignLabel::DesignLabel(LocalizedString title, DesignIcon icon, QWidget* parent) : DesignLabel(icon, parent)
{
    title_->setLocalizedText(std::move(title));
}

QString DesignLabel::title() const
{
    return title_->text();
}

}  // namespace orvanta::design
