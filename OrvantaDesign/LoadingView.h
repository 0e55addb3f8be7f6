#pragma once
// The waiting indicator: an icon above a message that is typed out one
// character (grapheme cluster) at a time, held, erased, and followed by the
// next message, for as long as the view is shown. With reduce motion on,
// whole messages replace one another instead. A locale change restarts the
// typing of the current message in the new language.

#include "OrvantaDesign/LoadingClock.h"
#include "OrvantaDesign/LocalizedString.h"

#include <QIcon>
#include <QWidget>

#include <memory>
#include <vector>

namespace orvanta::design {

class SymbolView;
class TokenLabel;

class LoadingView : public QWidget {
    Q_OBJECT

public:
    // `clock` drives the waits; by default a QTimer.
    LoadingView(std::vector<LocalizedString> messages, QIcon icon, LoadingDuration typingInterval,
                LoadingDuration holdDuration, LoadingDuration erasingInterval,
                std::unique_ptr<LoadingClock> clock = nullptr, QWidget* parent = nullptr);
    ~LoadingView() override;

    // The current message in the view's locale, cut to its first
    // revealedCount() characters; empty without messages.
    [[nodiscard]] QString displayedText() const;
    // The whole current message, which is also the accessibility label.
    [[nodiscard]] QString currentMessage() const;
    [[nodiscard]] std::size_t messageIndex() const { return cycle_.messageIndex(); }
    [[nodiscard]] int revealedCount() const { return cycle_.revealedCount(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void startCycle();
    void step();
    void refreshText();

    std::vector<LocalizedString> messages_;
    std::unique_ptr<LoadingClock> clock_;
    LoadingCycle cycle_;
    SymbolView* icon_;
    TokenLabel* text_;
};

// The number of user-perceived characters (extended grapheme clusters).
[[nodiscard]] int graphemeCount(const QString& text);
// The first `count` user-perceived characters of `text` (all when fewer).
[[nodiscard]] QString graphemePrefix(const QString& text, int count);

}  // namespace orvanta::design
