/*
 * Resolves its font and colour tokens against itself on construction and on every design restyle
 * event, writing the colour into the palette's WindowText. A stored localised text is rendered
 * again for the widget's locale on each locale change.
 */
#include "OrvantaDesign/TokenLabel.h"

#include "OrvantaDesign/DesignEnvironment.h"

#include <QEvent>

namespace orvanta::design {

TokenLabel::TokenLabel(DesignFontToken font, DesignColorToken color, QWidget* parent)
    : QLabel(parent), font_(font), color_(color)
{
    setTextFormat(Qt::PlainText);
    // Inside a button the inherited role would be the button's text colour.
    setForegroundRole(QPalette::WindowText);
    restyle();
}

void TokenLabel::setLocalizedText(LocalizedString text)
{
    // Kept so that a later LocaleChange can render the text again in the new locale.
    localizedText_ = std::move(text);
    setText(localizedText_->localized(locale()));
}

bool TokenLabel::event(QEvent* event)
{
    if (isDesignRestyleEvent(event)) {
        restyle();
    } else if (event->type() == QEvent::LocaleChange && localizedText_) {
        setText(localizedText_->localized(locale()));
    }
    return QLabel::event(event);
}

void TokenLabel::restyle()
{
    setFont(font_.resolve(this));
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color_.resolve(this));
    setPalette(colors);
}

}  // namespace orvanta::design
