#pragma once
// How a card frames its content: style, corner radius and padding (points).

#include "OrvantaDesign/CardStyle.h"

class QWidget;

namespace orvanta::design {

class Card;

struct CardModifier {
    CardStyle style;
    double cornerRadius;
    double padding;

    // Frames `content` in a card with these values; the card takes ownership.
    Card* apply(QWidget* content, QWidget* parent = nullptr) const;

    friend bool operator==(const CardModifier&, const CardModifier&) = default;
};

// Frames any widget as a card.
Card* card(QWidget* content, CardStyle style, double cornerRadius, double padding, QWidget* parent = nullptr);

}  // namespace orvanta::design
