#include "OrvantaDesign/CollapsibleCardHeader.h"

#include "OrvantaDesign/DesignAccessibility.h"
#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/DesignEnvironment.h"
#include "OrvantaDesign/DesignFont.h"
#include "OrvantaDesign/DesignIcon.h"
#include "OrvantaDesign/ModuleBundle.h"
#include "OrvantaDesign/SymbolView.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHBoxLayout>

namespace orvanta::design {
namespace {

int chevronSide(const QWidget* widget)
{
    return QFontMetrics(DesignFont::caption.resolve(widget)).capHeight() + 2;
}

}  // namespace

CollapsibleCardHeader::CollapsibleCardHeader(QWidget* header, QWidget* parent)
    : QAbstractButton(parent),
      chevron_(new SymbolView(DesignIcon::Selection::disclosure.image(), DesignColor::Text::secondary, 10, this))
{
    installDesignAccessibility();

    // Clicks anywhere on the row reach the button, not the pieces it shows.
    header->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(header, 1, Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    setFocusPolicy(Qt::StrongFocus);
    restyle();
    describeState();
}

void CollapsibleCardHeader::setExpandedState(bool expanded)
{
    expanded_ = expanded;
    describeState();
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent stateChange(this, changed);
    QAccessible::updateAccessibility(&stateChange);
}

QString CollapsibleCardHeader::accessibilityValue() const
{
    return moduleBundle().localizedString(expanded_ ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"),
                                          locale());
}

QString CollapsibleCardHeader::accessibilityHint() const
{
    return moduleBundle().localizedString(
        expanded_ ? QStringLiteral("Double-tap to collapse") : QStringLiteral("Double-tap to expand"), locale());
}

void CollapsibleCardHeader::paintEvent(QPaintEvent*)
{
    // A plain button: no decoration of its own.
}

bool CollapsibleCardHeader::event(QEvent* event)
{
    if (isDesignRestyleEvent(event)) {
        restyle();
    } else if (event->type() == QEvent::LocaleChange) {
        describeState();
    }
    return QAbstractButton::event(event);
}

void CollapsibleCardHeader::restyle()
{
    chevron_->setSide(chevronSide(this));
}

void CollapsibleCardHeader::describeState()
{
    setAccessibleDescription(accessibilityHint());
}

}  // namespace orvanta::design
