#include "OrvantaDesign/DesignIcon.h"

#include "OrvantaDesign/DesignSymbol.h"

namespace orvanta::design {

QIcon DesignIcon::image() const
{
    return designSymbolIcon(systemName);
}

}  // namespace orvanta::design
