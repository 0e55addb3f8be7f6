/*
 * Tests the functions that pick how the tray icon is shown, row by row. Each row of the first
 * table gives the facts known about the desktop and the previous TrayChoice. The facts are whether
 * a status-notifier tray is there, the watcher's answer, what Qt's own look for a tray found, and
 * whether an X11 tray host is there. The row then checks the road, the shown state and the line
 * that chooseTrayRoad returns. Because the previous choice is an input, the table also fixes which
 * changes produce a line to report and which produce Line::none. The second table checks
 * qtMayLookForATray alone against the same kind of facts.
 */
#include "app/Qt/Tray/TrayRoad.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvanta {
namespace {

using Answer = WatcherAnswer;
using Line = TrayLine;
using Look = QtTrayLook;
using Road = TrayRoad;

// Short names for the fact values so that each row fits. A TrayFacts is written in the order
// notifier, watcher answer, Qt's look, X11 host.
constexpr auto notifier = NotifierTray::present;
constexpr auto noNotifier = NotifierTray::absent;
constexpr auto x11 = X11Tray::present;
constexpr auto noX11 = X11Tray::absent;
// An empty optional `shown` marks a state not known yet, as after an item is offered and before
// any answer. EXPECT_EQ compares it with true and false as well as with nullopt.
constexpr std::optional<bool> unknown;

// Every combination of facts that can happen, after the choice before it.
TEST(TrayRoadTest, ChoosesTheRoadAndTheLineFromWhatIsKnown) {
    // `name` goes to SCOPED_TRACE so that a failure reports its case. `before` is the choice
    // returned on the previous poll, and `{}` is a default choice, as on the first call.
    const struct {
        const char* name;
        TrayFacts facts;
        TrayChoice before;
        TrayChoice expected;
    } rows[] = {
        {"no tray at all: Qt docks by XEmbed, with no host",
         {noNotifier, Answer::awaited, Look::xembed, noX11}, {}, {Road::xembed, false, Line::noTray}},
        {"an X11 tray host comes",
         {noNotifier, Answer::awaited, Look::xembed, x11}, {Road::xembed, false, Line::noTray},
         {Road::xembed, true, Line::shown}},
        {"the X11 tray host goes",
         {noNotifier, Answer::awaited, Look::xembed, noX11}, {Road::xembed, true, Line::shown},
         {Road::xembed, false, Line::noTray}},
        {"nothing new on a poll",
         {noNotifier, Answer::awaited, Look::xembed, x11}, {Road::xembed, true, Line::shown},
         {Road::xembed, true, Line::none}},
        {"a status-notifier tray at the start: the item offered, nothing said yet",
         {notifier, Answer::awaited, Look::notYet, noX11}, {}, {Road::statusNotifier, unknown, Line::none}},
        {"the watcher takes the item",
         {notifier, Answer::taken, Look::notYet, noX11}, {Road::statusNotifier, unknown, Line::none},
         {Road::statusNotifier, true, Line::shown}},
        {"a refusal with no X11 tray",
         {notifier, Answer::refused, Look::notYet, noX11}, {Road::statusNotifier, unknown, Line::none},
         {Road::none, false, Line::notTaken}},
        {"a refusal while an X11 tray is there",
         {notifier, Answer::refused, Look::xembed, x11}, {Road::statusNotifier, true, Line::none},
         {Road::xembed, true, Line::shownInX11TrayInstead}},
        {"a refusal while Qt docks by XEmbed and no X11 host is there",
         {notifier, Answer::refused, Look::xembed, noX11}, {Road::statusNotifier, true, Line::none},
         {Road::xembed, false, Line::notTaken}},
        {"a refusal holds on the next poll",
         {notifier, Answer::refused, Look::xembed, x11}, {Road::xembed, true, Line::shownInX11TrayInstead},
         {Road::xembed, true, Line::none}},
        {"a silent watcher and no other tray: the item stays offered",
         {notifier, Answer::silent, Look::notYet, noX11}, {Road::statusNotifier, unknown, Line::none},
         {Road::statusNotifier, false, Line::notTaken}},
        {"a late yes after the silence",
         {notifier, Answer::taken, Look::notYet, noX11}, {Road::statusNotifier, false, Line::notTaken},
         {Road::statusNotifier, true, Line::shown}},
        {"a silent watcher while an X11 tray is there",
         {notifier, Answer::silent, Look::xembed, x11}, {Road::statusNotifier, true, Line::none},
         {Road::xembed, true, Line::shownInX11TrayInstead}},
        {"a status-notifier tray comes while the X11 tray shows the icon",
         {notifier, Answer::awaited, Look::xembed, x11}, {Road::xembed, true, Line::shown},
         {Road::statusNotifier, true, Line::none}},
        {"the status-notifier tray that took the item goes, the X11 tray shows it again",
         {noNotifier, Answer::awaited, Look::xembed, x11}, {Road::statusNotifier, true, Line::none},
         {Road::xembed, true, Line::none}},
        {"a watcher that changed hands while the item was shown",
         {notifier, Answer::awaited, Look::notYet, noX11}, {Road::statusNotifier, true, Line::shown},
         {Road::statusNotifier, true, Line::none}},
        {"a watcher that changed hands after the one before refused",
         {notifier, Answer::awaited, Look::notYet, noX11}, {Road::none, false, Line::notTaken},
         {Road::statusNotifier, false, Line::none}},
        {"a status-notifier tray that came as Qt looked",
         {notifier, Answer::awaited, Look::notifierCame, noX11}, {}, {Road::statusNotifier, unknown, Line::none}},
        {"that tray gone: Qt's own item is never used, so no tray",
         {noNotifier, Answer::awaited, Look::notifierCame, noX11}, {Road::statusNotifier, true, Line::shown},
         {Road::none, false, Line::noTray}},
    };
    // Each row is checked alone with its own `before`, and rows are not chained. For example,
    // "nothing new on a poll" passes the facts of "an X11 tray host comes" with that row's result
    // as `before`. The road and shown state stay the same, and the line must be Line::none because
    // nothing changed.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TrayChoice choice = chooseTrayRoad(row.facts, row.before);
        // The three fields are compared one by one, so a failure names the field that differs.
        EXPECT_EQ(choice.road, row.expected.road);
        EXPECT_EQ(choice.shown, row.expected.shown);
        EXPECT_EQ(choice.line, row.expected.line);
    }
}

// Qt may look for a tray only while no status-notifier tray is present and its look is still
// notYet. A refusal by the watcher does not reopen the look, and an earlier xembed or notifierCame
// look rules out a second one.
TEST(TrayRoadTest, QtLooksForATrayOnceAndOnlyWhileNoStatusNotifierTrayIsThere) {
    const struct {
        const char* name;
        TrayFacts facts;
        bool mayLook;
    } rows[] = {
        {"no status-notifier tray, Qt has not looked", {noNotifier, Answer::awaited, Look::notYet, noX11}, true},
        {"a status-notifier tray", {notifier, Answer::awaited, Look::notYet, noX11}, false},
        {"a status-notifier tray that refused", {notifier, Answer::refused, Look::notYet, noX11}, false},
        {"Qt docks by XEmbed already", {noNotifier, Answer::awaited, Look::xembed, noX11}, false},
        {"a tray came as Qt looked", {noNotifier, Answer::awaited, Look::notifierCame, noX11}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(qtMayLookForATray(row.facts), row.mayLook);
    }
}

}  // namespace
}  // namespace orvanta
