#pragma once
// Which road the tray item takes to the desktop, and what the log says of
// it, as a pure function of what is known of the desktop's trays. The facts
// arrive at different times (a status-notifier tray on the session bus, its
// watcher's answer to the item, Qt's one look for an X11 tray, an X11 tray
// host coming or going); DesktopTray keeps them and carries the choice out.

#include <optional>
#include <string_view>

namespace orvanta {

// How the tray item reaches the desktop: through the status-notifier
// protocol over D-Bus (our own item), through an X11 tray host by XEmbed
// (Qt's QSystemTrayIcon), or not at all. Never two at once: a panel that
// speaks both would show the item twice.
enum class TrayRoad { none, xembed, statusNotifier };

// A status-notifier tray: a watcher on the session bus with a host (the
// panel that draws the items) registered with it.
enum class NotifierTray { absent, present };

// The watcher's answer to the item offered to it. One that has not answered
// within the registration's time-out is silent, and may still answer.
enum class WatcherAnswer { awaited, taken, refused, silent };

// Qt 6.4 decides once, at its first look, whether QSystemTrayIcon docks in
// an X11 tray by XEmbed or becomes a status-notifier item of Qt's own: the
// latter when a status-notifier tray is on the bus at that moment. Qt's item
// would stand beside ours, so QSystemTrayIcon is used only once Qt has
// chosen XEmbed; a status-notifier tray that came just as Qt looked leaves
// Qt's choice unknown, and QSystemTrayIcon is never used.
enum class QtTrayLook { notYet, xembed, notifierCame };

// An X11 tray host, as Qt sees it once it docks by XEmbed.
enum class X11Tray { absent, present };

struct TrayFacts {
    NotifierTray notifier = NotifierTray::absent;
    // Forgotten (awaited again) when the watcher goes or passes its name on.
    WatcherAnswer answer = WatcherAnswer::awaited;
    QtTrayLook qtLook = QtTrayLook::notYet;
    X11Tray x11 = X11Tray::absent;

    friend bool operator==(const TrayFacts&, const TrayFacts&) = default;
};

// What the log says when the tray changes.
enum class TrayLine {
    none,
    shown,                  // a tray shows the icon now
    shownInX11TrayInstead,  // the status-notifier tray did not take it; an X11 tray shows it
    notTaken,               // the status-notifier tray did not take it, and nothing else shows it
    noTray,                 // the desktop offers no tray
};

struct TrayChoice {
    TrayRoad road = TrayRoad::none;
    // Whether a tray shows the item, as last known: nothing before the
    // first watcher's answer or look, and unchanged while an answer is
    // awaited, so nothing is said before it comes.
    std::optional<bool> shown;
    TrayLine line = TrayLine::none;

    friend bool operator==(const TrayChoice&, const TrayChoice&) = default;
};

// Qt may take its one look for an X11 tray only while no status-notifier
// tray is on the bus: one that refused the item keeps it from looking too,
// lest the icon later show twice.
[[nodiscard]] bool qtMayLookForATray(const TrayFacts& facts);

// The road and the line for `facts`, `before` being the choice made last.
// A status-notifier tray that has not refused the item is taken first; one
// that refused it, or stayed silent, counts as none, but a silent one keeps
// the item offered while no other road shows it, so a late yes still shows
// the icon.
[[nodiscard]] TrayChoice chooseTrayRoad(const TrayFacts& facts, const TrayChoice& before);

// The log's sentence for `line`; empty for none.
[[nodiscard]] std::string_view trayLineText(TrayLine line);

}  // namespace orvanta
