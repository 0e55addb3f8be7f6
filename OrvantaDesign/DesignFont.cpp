/*
 * Resolves a font token to a QFont: the system general or fixed font, at its style's base size
 * times the text scale, weighted as the token says or Normal.
 */
#include "OrvantaDesign/DesignFont.h"

#include "OrvantaDesign/DesignEnvironment.h"

#include <QFontDatabase>

#include <array>

namespace orvanta::design {

double basePointSize(DesignTextStyle style)
{
    // One entry per DesignTextStyle, in enum order.
    constexpr std::array sizes{26.0, 22.0, 17.0, 15.0, 13.0, 13.0, 12.0, 11.0, 10.0, 10.0};
    return sizes[static_cast<std::size_t>(style)];
}

QFont DesignFontToken::resolve(DynamicTypeSize size) const
{
    QFont font = QFontDatabase::systemFont(design == DesignFontDesign::monospaced ? QFontDatabase::FixedFont
                                                                                  : QFontDatabase::GeneralFont);
    // E.g. body at xLarge: 13 × 1.12 = 14.56 points.
    font.setPointSizeF(basePointSize(style) * textScale(size));
    font.setWeight(weight.value_or(QFont::Normal));
    return font;
}

QFont DesignFontToken::resolve(const QWidget* widget) const
{
    return resolve(dynamicTypeSize(widget));
}

}  // namespace orvanta::design
