#pragma once
// How the library's widgets present themselves to assistive technology:
// cards are groups whose children stay reachable, the collapsible card's
// header is a button carrying the card's state, and the loading view is one
// element whose label is its whole current message.

namespace orvanta::design {

// Installs the library's accessibility factory once; every library widget
// that needs it calls this in its constructor.
void installDesignAccessibility();

}  // namespace orvanta::design
