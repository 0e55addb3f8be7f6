/*
 * Renders an icon's symbol name through designSymbolIcon, in the palette's text colour or a given
 * one.
 */
#include "OrvantaDesign/DesignIcon.h"

#include "OrvantaDesign/DesignSymbol.h"

namespace orvanta::design {

QIcon DesignIcon::image() const
{
    return designSymbolIcon(systemName);
}

QIcon DesignIcon::image(const QColor& color) const
{
    return designSymbolIcon(systemName, color);
}

}  // namespace orvanta::design
