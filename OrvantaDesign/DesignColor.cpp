/*
 * Resolves a token by asking the module bundle for its named asset in one scheme; the widget form
 * first finds that widget's scheme.
 */
#include "OrvantaDesign/DesignColor.h"

#include "OrvantaDesign/DesignEnvironment.h"
#include "OrvantaDesign/ModuleBundle.h"

namespace orvanta::design {

QColor DesignColorToken::resolve(ColorScheme scheme) const
{
    return moduleBundle().color(assetName, scheme);
}

QColor DesignColorToken::resolve(const QWidget* widget) const
{
    return resolve(colorScheme(widget));
}

}  // namespace orvanta::design
