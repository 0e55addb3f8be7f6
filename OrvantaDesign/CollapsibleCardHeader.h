#pragma once
// The collapsible card's header: a plain button over the whole row (the
// header, taking the row's width, then the chevron), so a tap anywhere on it,
// gaps included, toggles the card. The chevron sits on the header's first
// text baseline, as a symbol set in the caption font would. The button
// carries the accessibility value and hint of the card's state. Space and
// Return toggle it from the keyboard; it has no press or hover highlight,
// only the focus ring its card draws while the focus came from the keyboard.

#include <QAbstractButton>

namespace orvanta::design {

class SymbolView;

class CollapsibleCardHeader : public QAbstractButton {
    Q_OBJECT

public:
    CollapsibleCardHeader(QWidget* header, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* header() const { return header_; }
    [[nodiscard]] SymbolView* chevron() const { return chevron_; }

    // "Expanded"/"Collapsed" and the matching hint, in the widget's locale.
    void setExpandedState(bool expanded);
    [[nodiscard]] bool expandedState() const { return expanded_; }
    [[nodiscard]] QString accessibilityValue() const;
    [[nodiscard]] QString accessibilityHint() const;

    // Whether the card shows that the keyboard focus is here: the header has
    // the focus and it did not arrive by a click, which needs no mark.
    [[nodiscard]] bool showsFocusRing() const { return hasFocus() && focusFromKeyboard_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

signals:
    void focusRingChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void restyle();
    void placeChevron();
    void describeState();

    QWidget* header_;
    SymbolView* chevron_;
    bool expanded_ = false;
    bool focusFromKeyboard_ = false;
};

// The y of the first text baseline of `widget`, in its own coordinates: the
// first line of a label, else of its topmost visible label, else its bottom
// edge (a view without text stands on its bottom edge).
[[nodiscard]] int firstTextBaseline(const QWidget* widget);

}  // namespace orvanta::design
