#include "OrvantaDesign/CollapsibleCardHeader.h"

#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/DesignEnvironment.h"
#include "OrvantaDesign/DesignFont.h"
#include "OrvantaDesign/DesignIcon.h"
#include "OrvantaDesign/ModuleBundle.h"
#include "OrvantaDesign/SymbolView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHBoxLayout>

#include <mutex>

namespace orvanta::design {
namespace {

// Button role with the card's value, its hint as the description, and the
// expandable state; Qt has no header trait for a button, so the role stays
// a button.
class HeaderAccessible final : public QAccessibleWidget {
public:
    explicit HeaderAccessible(CollapsibleCardHeader* header) : QAccessibleWidget(header, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Value:
            return header()->accessibilityValue();
        case QAccessible::Description:
        case QAccessible::Help:
            return header()->accessibilityHint();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = header()->expandedState();
        state.collapsed = !header()->expandedState();
        return state;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            header()->click();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    CollapsibleCardHeader* header() const { return static_cast<CollapsibleCardHeader*>(widget()); }
};

QAccessibleInterface* headerAccessibleFactory(const QString&, QObject* object)
{
    if (auto* header = qobject_cast<CollapsibleCardHeader*>(object)) {
        return new HeaderAccessible(header);
    }
    return nullptr;
}

int chevronSide(const QWidget* widget)
{
    return QFontMetrics(DesignFont::caption.resolve(widget)).capHeight() + 2;
}

}  // namespace

CollapsibleCardHeader::CollapsibleCardHeader(QWidget* header, QWidget* parent)
    : QAbstractButton(parent),
      chevron_(new SymbolView(DesignIcon::Selection::disclosure.image(), DesignColor::Text::secondary, 10, this))
{
    static std::once_flag factoryInstalled;
    std::call_once(factoryInstalled, [] { QAccessible::installFactory(headerAccessibleFactory); });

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
