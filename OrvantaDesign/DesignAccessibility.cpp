/*
 * Gives the library's widgets their accessible interfaces through one factory, installed once. The
 * collapsible header becomes a button that reports the card's value, hint and expanded or
 * collapsed state, and offers a press action that clicks it. The loading view becomes childless
 * static text, and a card becomes a grouping. Any other object gets nullptr and is left to the
 * interfaces Qt finds elsewhere.
 */
#include "OrvantaDesign/DesignAccessibility.h"

#include "OrvantaDesign/Card.h"
#include "OrvantaDesign/CollapsibleCardHeader.h"
#include "OrvantaDesign/LoadingView.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <mutex>

namespace orvanta::design {
namespace {

// Button role with the card's value, its hint as the description, and the
// expandable state. Qt has no header trait for a button, so the role stays
// a button.
class HeaderAccessible final : public QAccessibleWidget {
public:
    explicit HeaderAccessible(CollapsibleCardHeader* header) : QAccessibleWidget(header, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        // Value and both description kinds come from the header; the name and every other kind
        // stay Qt's.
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
        // Expandable always holds, and expanded and collapsed both come from the one flag, so
        // exactly one of them is on.
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = header()->expandedState();
        state.collapsed = !header()->expandedState();
        return state;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& action) override
    {
        // Pressing clicks the header, which toggles the card as a mouse click would.
        if (action == pressAction()) {
            header()->click();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    CollapsibleCardHeader* header() const { return static_cast<CollapsibleCardHeader*>(widget()); }
};

// One element: the icon and the partly typed text are not announced apart.
class LoadingAccessible final : public QAccessibleWidget {
public:
    explicit LoadingAccessible(LoadingView* view) : QAccessibleWidget(view, QAccessible::StaticText) {}

    // With no children, the icon and the text inside are never reported on their own.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* designAccessibleFactory(const QString&, QObject* object)
{
    if (auto* header = qobject_cast<CollapsibleCardHeader*>(object)) {
        return new HeaderAccessible(header);
    }
    if (auto* view = qobject_cast<LoadingView*>(object)) {
        return new LoadingAccessible(view);
    }
    if (auto* card = qobject_cast<Card*>(object)) {
        // A plain grouping keeps the widget's children as its accessible children.
        return new QAccessibleWidget(card, QAccessible::Grouping);
    }
    return nullptr;
}

}  // namespace

void installDesignAccessibility()
{
    // call_once reduces the calls made by many constructors to a single installation.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(designAccessibleFactory); });
}

}  // namespace orvanta::design
