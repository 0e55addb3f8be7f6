#pragma once
// A symbol followed by a title. A plain text title is shown verbatim, never
// looked up as a translation key; a localised title follows the locale.

#include "OrvantaDesign/DesignIcon.h"
#include "OrvantaDesign/LocalizedString.h"

#include <QWidget>

namespace orvanta::design {

class SymbolView;
class TokenLabel;

class DesignLabel : public QWidget {
    Q_OBJECT

public:
    DesignLabel(const QString& title, DesignIcon icon, QWidget* parent = nullptr);
    DesignLabel(LocalizedString title, DesignIcon icon, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const;

private:
    DesignLabel(DesignIcon icon, QWidget* parent);

    SymbolView* icon_;
    TokenLabel* title_;
};

}  // namespace orvanta::design
