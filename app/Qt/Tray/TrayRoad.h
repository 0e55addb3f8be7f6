#pragma once

namespace orvanta {

// How the tray item reaches the desktop: through the status-notifier
// protocol over D-Bus (our own item), through an X11 tray host by XEmbed
// (Qt's QSystemTrayIcon), or not at all. Never two at once: a panel that
// speaks both would show the item twice.
enum class TrayRoad { none, xembed, statusNotifier };

}  // namespace orvanta
