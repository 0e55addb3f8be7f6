#pragma once
// The collapsible card's header: a plain button over the whole row (the
// header, then the chevron), so a tap anywhere on it, gaps included, toggles
// the card. It carries the accessibility value and hint of the card's state.

#include <QAbstractButton>

namespace orvanta::design {

class SymbolView;

class CollapsibleCardHeader : public QAbstractButton {
    Q_OBJECT

public:
    CollapsibleCardHeader(QWidget* header, QWidget* parent = nullptr);

    [[nodiscard]] SymbolView* chevron() const { return chevron_; }

    // "Expanded"/"Collapsed" and the matching hint, in the widget's locale.
    void setExpandedState(bool expanded);
    [[nodiscard]] bool expandedState() const { return expanded_; }
    [[nodiscard]] QString accessibilityValue() const;
    [[nodiscard]] QString accessibilityHint() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void restyle();
    void describeState();

    SymbolView* chevron_;
    bool expanded_ = false;
};

}  // namespace orvanta::design
