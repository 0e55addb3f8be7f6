/*
 * Builds a localized string whose lookup goes through the library's resource bundle, loading it on
 * first use.
 */
#include "OrvantaDesign/LocalizedString.h"

#include "OrvantaDesign/ModuleBundle.h"

namespace orvanta::design {

LocalizedString LocalizedString::inDesignBundle(QString key)
{
    return LocalizedString(std::move(key), [](const QString& k, const QLocale& locale) {
        return moduleBundle().localizedString(k, locale);
    });
}

}  // namespace orvanta::design
