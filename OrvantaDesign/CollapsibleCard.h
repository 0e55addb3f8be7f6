#pragma once
// A solid card whose content folds away under a header the user taps. The
// header's accessibility identifier is carried as the header button's object
// name (empty when none is given), Qt having no identifier property. While
// the header has the keyboard focus, the card's edge carries a 2-pixel ring in
// the accent colour.

#include "OrvantaDesign/Card.h"
#include "OrvantaDesign/LocalizedString.h"

#include <optional>

class QVariantAnimation;

namespace orvanta::design {

class CollapsibleCardHeader;

class CollapsibleCard : public Card {
    Q_OBJECT

public:
    // Any header widget. The card owns `header` and `content`.
    CollapsibleCard(bool initiallyExpanded, double cornerRadius, double padding,
                    std::optional<QString> headerAccessibilityIdentifier, QWidget* header, QWidget* content,
                    QWidget* parent = nullptr);

    // The title in the headline font and primary text colour, always with
    // corner radius 12 and padding 16.
    CollapsibleCard(LocalizedString title, bool initiallyExpanded, std::optional<QString> headerAccessibilityIdentifier,
                    QWidget* content, QWidget* parent = nullptr);

    [[nodiscard]] bool isExpanded() const { return expanded_; }
    [[nodiscard]] CollapsibleCardHeader* headerButton() const { return header_; }
    [[nodiscard]] QWidget* foldedContent() const { return folded_; }

signals:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CollapsibleCard(bool initiallyExpanded, double cornerRadius, double padding,
                    const std::optional<QString>& headerAccessibilityIdentifier, CollapsibleCardHeader* header,
                    QWidget* content, QWidget* parent);

    void toggle();
    void animateTo(bool expanded);

    CollapsibleCardHeader* header_;
    QWidget* folded_;
    QVariantAnimation* animation_;
    bool expanded_;
};

}  // namespace orvanta::design
