#pragma once
// A plain-text label in a font token and a colour token, restyled whenever
// its environment (text size, colour scheme) changes. With a localised text
// it also follows locale changes.

#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/DesignFont.h"
#include "OrvantaDesign/LocalizedString.h"

#include <QLabel>

#include <optional>

namespace orvanta::design {

class TokenLabel : public QLabel {
    Q_OBJECT

public:
    TokenLabel(DesignFontToken font, DesignColorToken color, QWidget* parent = nullptr);

    void setLocalizedText(LocalizedString text);

protected:
    bool event(QEvent* event) override;

private:
    void restyle();

    DesignFontToken font_;
    DesignColorToken color_;
    std::optional<LocalizedString> localizedText_;
};

}  // namespace orvanta::design
