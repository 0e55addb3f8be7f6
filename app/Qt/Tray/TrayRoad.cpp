/*
 * Turns the known tray facts into a road, a shown state and a log line, using no state of its own.
 * chooseTrayRoad picks the road and the shown state; lineFor then compares them with the previous
 * choice, so a line comes only when something changed.
 */
#include "app/Qt/Tray/TrayRoad.h"

namespace orvanta {

namespace {

// What changed between `before` and the new choice, as the log says it.
TrayLine lineFor(const TrayChoice& choice, const TrayChoice& before, bool notTaken) {
    if (!choice.shown) {
        return TrayLine::none;
    }
    // Falling back from the notifier road to an X11 tray that shows the item gets its own line,
    // even when shown was already true before.
    if (*choice.shown && notTaken && before.road == TrayRoad::statusNotifier) {
        return TrayLine::shownInX11TrayInstead;
    }
    if (choice.shown == before.shown) {
        return TrayLine::none;
    }
    if (*choice.shown) {
        return TrayLine::shown;
    }
    return notTaken ? TrayLine::notTaken : TrayLine::noTray;
}

}  // namespace

bool qtMayLookForATray(const TrayFacts& facts) {
    return facts.qtLook == QtTrayLook::notYet && facts.notifier == NotifierTray::absent;
}

TrayChoice chooseTrayRoad(const TrayFacts& facts, const TrayChoice& before) {
    const bool notifierTray = facts.notifier == NotifierTray::present;
    const bool silent = facts.answer == WatcherAnswer::silent;
    const bool notTaken = notifierTray && (silent || facts.answer == WatcherAnswer::refused);
    TrayChoice choice;
    if (notifierTray && !notTaken) {
        choice.road = TrayRoad::statusNotifier;
        // Only the answer taken sets shown to true; an awaited answer keeps the previous value,
        // which may be empty, so nothing is logged before it comes.
        choice.shown = facts.answer == WatcherAnswer::taken ? std::optional<bool>(true) : before.shown;
    } else if (facts.qtLook == QtTrayLook::xembed) {
        choice.road = TrayRoad::xembed;
        choice.shown = facts.x11 == X11Tray::present;
    } else {
        // A silent watcher keeps the road statusNotifier while shown is false, so the item stays
        // offered and a late yes can still show the icon.
        choice.road = notTaken && silent ? TrayRoad::statusNotifier : TrayRoad::none;
        choice.shown = false;
    }
    choice.line = lineFor(choice, before, notTaken);
    return choice;
}

std::string_view trayLineText(TrayLine line) {
    switch (line) {
    case TrayLine::none: return {};
    case TrayLine::shown: return "The tray icon is shown.";
    case TrayLine::shownInX11TrayInstead: return "The tray icon is shown in the X11 tray instead.";
    case TrayLine::notTaken: return "No tray shows the icon: serving without a menu until a tray takes it.";
    case TrayLine::noTray: return "The desktop offers no tray: serving without a menu until one appears.";
    }
    return {};
}

}  // namespace orvanta
