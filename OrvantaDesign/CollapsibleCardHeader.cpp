#include "OrvantaDesign/CollapsibleCardHeader.h"

#include "OrvantaDesign/DesignAccessibility.h"
#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/DesignEnvironment.h"
#include "OrvantaDesign/DesignFont.h"
#include "OrvantaDesign/DesignIcon.h"
#include "OrvantaDesign/ModuleBundle.h"
#include "OrvantaDesign/SymbolView.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <optional>

namespace orvanta::design {
namespace {

constexpr int rowSpacing = 8;

// The chevron is set like a symbol in the caption font: a square as tall as
// the font's line.
int chevronSide(const QWidget* widget)
{
    return QFontMetrics(DesignFont::caption.resolve(widget)).height();
}

int labelBaseline(const QLabel* label)
{
    const QFontMetrics metrics(label->font());
    const int margin = label->margin();
    const QRect box = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const int flags = int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())) |
                      (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    return metrics.boundingRect(box, flags, label->text()).top() + metrics.ascent();
}

}  // namespace

int firstTextBaseline(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return labelBaseline(label);
    }
    std::optional<int> first;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (label->isVisibleTo(widget) && !label->text().isEmpty()) {
            const int baseline = label->mapTo(widget, QPoint(0, labelBaseline(label))).y();
            first = std::min(first.value_or(baseline), baseline);
        }
    }
    return first.value_or(widget->height());
}

CollapsibleCardHeader::CollapsibleCardHeader(QWidget* header, QWidget* parent)
    : QAbstractButton(parent),
      header_(header),
      chevron_(new SymbolView(DesignIcon::Selection::disclosure.image(), DesignColor::Text::secondary, 10, this))
{
    installDesignAccessibility();

    // Clicks anywhere on the row reach the button, not the pieces it shows.
    header_->setParent(this);
    header_->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
    header_->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, header_->sizePolicy().verticalPolicy());
    setFocusPolicy(Qt::StrongFocus);
    restyle();
    describeState();
}

QSize CollapsibleCardHeader::sizeHint() const
{
    const QSize header = header_->sizeHint();
    return {header.width() + rowSpacing + chevron_->width(), std::max(header.height(), chevron_->height())};
}

QSize CollapsibleCardHeader::minimumSizeHint() const
{
    const QSize header = header_->minimumSizeHint();
    return {header.width() + rowSpacing + chevron_->width(), std::max(header.height(), chevron_->height())};
}

bool CollapsibleCardHeader::hasHeightForWidth() const
{
    return header_->hasHeightForWidth();
}

int CollapsibleCardHeader::heightForWidth(int width) const
{
    return std::max(header_->heightForWidth(width - rowSpacing - chevron_->width()), chevron_->height());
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
    } else if (event->type() == QEvent::LayoutRequest) {
        // The header's size wish changed (a new text, say): the row lays
        // itself out without a layout, so it passes the wish to the card.
        updateGeometry();
        placeChevron();
    }
    return QAbstractButton::event(event);
}

// Space is the button's own key; Return and Enter toggle as well, as they
// would a disclosure control anywhere else on the desktop.
void CollapsibleCardHeader::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat()) {
            click();
        }
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// A focus that comes with its window, or back after a popup, keeps the mark
// it had (none at first, as on every desktop control until the keyboard
// moves the focus); any other that is not a click shows it.
void CollapsibleCardHeader::focusInEvent(QFocusEvent* event)
{
    switch (event->reason()) {
    case Qt::MouseFocusReason:
        focusFromKeyboard_ = false;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        break;
    default:
        focusFromKeyboard_ = true;
        break;
    }
    QAbstractButton::focusInEvent(event);
    emit focusRingChanged();
}

void CollapsibleCardHeader::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    emit focusRingChanged();
}

bool CollapsibleCardHeader::eventFilter(QObject* watched, QEvent* event)
{
    // A header that lays itself out anew may move its first line.
    if (watched == header_ && event->type() == QEvent::Resize) {
        placeChevron();
    }
    return QAbstractButton::eventFilter(watched, event);
}

void CollapsibleCardHeader::resizeEvent(QResizeEvent*)
{
    header_->setGeometry(0, 0, std::max(0, width() - rowSpacing - chevron_->width()), height());
    placeChevron();
}

void CollapsibleCardHeader::restyle()
{
    chevron_->setSide(chevronSide(this));
    updateGeometry();
    placeChevron();
}

// At the row's end, its middle half the caption's cap height above the
// header's first baseline: where the middle of a caption glyph standing on
// that baseline is.
void CollapsibleCardHeader::placeChevron()
{
    const int side = chevron_->width();
    const int capHeight = QFontMetrics(DesignFont::caption.resolve(this)).capHeight();
    const int middle = header_->y() + firstTextBaseline(header_) - capHeight / 2;
    chevron_->move(width() - side, std::clamp(middle - side / 2, 0, std::max(0, height() - side)));
}

void CollapsibleCardHeader::describeState()
{
    setAccessibleDescription(accessibilityHint());
}

}  // namespace orvanta::design
