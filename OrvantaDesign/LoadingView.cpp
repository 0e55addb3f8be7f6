/*
 * Shows an accent symbol above centred text that types and erases its messages. LoadingCycle
 * decides each step and wait; the view shows the revealed count as a grapheme prefix and gives the
 * wait to its LoadingClock, whose callback calls step() again. Showing the view, or a locale
 * change while it is visible, restarts the cycle; hiding it or destroying it cancels the pending
 * wait.
 */
#include "OrvantaDesign/LoadingView.h"

#include "OrvantaDesign/DesignAccessibility.h"
#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/DesignEnvironment.h"
#include "OrvantaDesign/DesignFont.h"
#include "OrvantaDesign/SymbolView.h"
#include "OrvantaDesign/TimerLoadingClock.h"
#include "OrvantaDesign/TokenLabel.h"

#include <QEvent>
#include <QTextBoundaryFinder>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvanta::design {

// Counts user-perceived characters, so a letter made of several code units counts once and typing
// never splits it; empty text counts 0.
int graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

// Returns the whole text once count passes the last grapheme, so wholeMessage (INT_MAX) stops at
// the end without looping further; count 0 gives an empty string.
QString graphemePrefix(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) {
            return text;
        }
        end = next;
    }
    return text.left(end);
}

LoadingView::LoadingView(std::vector<LocalizedString> messages, QIcon icon, LoadingDuration typingInterval,
                         LoadingDuration holdDuration, LoadingDuration erasingInterval,
                         std::unique_ptr<LoadingClock> clock, QWidget* parent)
    : QWidget(parent),
      messages_(std::move(messages)),
      clock_(clock ? std::move(clock) : std::make_unique<TimerLoadingClock>()),
      cycle_(messages_.size(), {typingInterval, holdDuration, erasingInterval},
             [this](std::size_t index) { return graphemeCount(messages_[index].localized(locale())); }),
      icon_(new SymbolView(std::move(icon), DesignColor::accent, 56)),
      text_(new TokenLabel(DesignFont::body, DesignColor::Text::secondary))
{
    installDesignAccessibility();
    // The text keeps its full width while it grows and shrinks, so the
    // layout does not jump.
    text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text_->setWordWrap(true);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    text_->setMaximumWidth(280);
    text_->setMinimumHeight(40);
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    // A stretch of 1000 against the side stretches of 1 gives the text nearly all spare width up
    // to its 280 maximum; beyond that the stretches centre it.
    centred->addWidget(text_, 1000);
    centred->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(16);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addLayout(centred);
    refreshText();
}

LoadingView::~LoadingView()
{
    // The pending callback captures this, so it must not fire after destruction.
    clock_->cancel();
}

QString LoadingView::currentMessage() const
{
    if (messages_.empty()) {
        return {};
    }
    const std::size_t index = cycle_.messageIndex() < messages_.size() ? cycle_.messageIndex() : 0;
    return messages_[index].localized(locale());
}

QString LoadingView::displayedText() const
{
    return graphemePrefix(currentMessage(), cycle_.revealedCount());
}

void LoadingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startCycle();
}

void LoadingView::hideEvent(QHideEvent* event)
{
    clock_->cancel();
    QWidget::hideEvent(event);
}

void LoadingView::changeEvent(QEvent* event)
{
    // Message lengths depend on the locale, so the current message is typed again from the start
    // in the new language.
    if (event->type() == QEvent::LocaleChange && isVisible()) {
        startCycle();
    }
    QWidget::changeEvent(event);
}

// Reads reduce motion once per start, as a running cycle keeps its mode.
void LoadingView::startCycle()
{
    clock_->cancel();
    if (!cycle_.hasMessages()) {
        refreshText();
        return;
    }
    const LoadingDuration wait = cycle_.begin(reduceMotion(this));
    refreshText();
    // The callback captures this; cancelling on each start, on hide and in the destructor keeps at
    // most one wait pending and none once the view is hidden or destroyed.
    clock_->wait(wait, [this] { step(); });
}

void LoadingView::step()
{
    const LoadingDuration wait = cycle_.advance();
    refreshText();
    clock_->wait(wait, [this] { step(); });
}

void LoadingView::refreshText()
{
    const QString message = currentMessage();
    text_->setText(displayedText());
    // Assistive technology gets the whole message, not the partly typed text.
    text_->setAccessibleName(message);
    setAccessibleName(message);
}

}  // namespace orvanta::design
