#pragma once
// Qt's own connection to the X display, for what Qt does not tell itself:
// whether that connection broke, what an X11 tray host names on its window.

#include <QGuiApplication>

struct xcb_connection_t;

namespace orvanta {

// Nothing without a Qt GUI application, or where Qt runs on no X display.
[[nodiscard]] inline xcb_connection_t* qtX11Connection() {
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace orvanta
