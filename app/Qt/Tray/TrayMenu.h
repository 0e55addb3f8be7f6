#pragma once
// The tray's menu: the rows StatusMenu lays out from the status model, the
// palette that keeps its information rows legible, the quit key and the
// copy command. Its actions are made once; a change of the model only
// changes their texts and visibility, so an open menu stays open and shows
// the new values. Either road to the desktop shows it: Qt's QSystemTrayIcon
// as its context menu, a status-notifier host as its own drawing of the same
// rows (StatusNotifierMenu), whose commands come back through act().
// Main thread only.

#include <QMenu>
#include <QPalette>
#include <QRect>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MCPServerStatusModel.h"
#include "app/Qt/Tray/TrayMenuToggle.h"
#include "app/Qt/Tray/WaylandClipboard.h"
#include "app/StatusMenu.h"

namespace orvanta {

class TrayMenu {
public:
    // `quit` runs the application's quit road; `changed` hears of each
    // change of the layout, once the menu shows it.
    TrayMenu(MCPServerStatusModel& model, std::string versionText, std::function<void()> quit,
             std::function<void()> changed = {});
    ~TrayMenu();
    TrayMenu(const TrayMenu&) = delete;
    TrayMenu& operator=(const TrayMenu&) = delete;

    [[nodiscard]] QMenu& menu() { return *menu_; }
    // The rows and the icon the menu shows now.
    [[nodiscard]] const StatusMenu& layout() const { return layout_; }

    // Runs a command chosen in another drawing of these rows.
    void act(StatusMenuRow::Action action);

    // A primary click on the tray icon, which lies at `icon` in global
    // coordinates, or an empty rectangle when the host does not say where:
    // it opens the menu there, or at the pointer, and a second one closes
    // it (see TrayMenuToggle).
    void primaryClick(const QRect& icon);

    // `palette` with the text of disabled items drawn like enabled text: the
    // menu's information rows are disabled actions (never clickable), which
    // the styles draw too faint to read. Where the enabled text itself keeps
    // less than 4.5:1 against the window colour, black or white, whichever
    // stands out more, takes its place.
    [[nodiscard]] static QPalette withLegibleInformationRows(QPalette palette);

private:
    // One action of the menu, made once, and the rows it can show.
    struct Slot {
        StatusMenuRow::Kind kind;
        StatusMenuRow::Action action;
        QAction* item;
    };

    void addSlot(StatusMenuRow::Kind kind, StatusMenuRow::Action action = StatusMenuRow::Action::none);
    void addQuitKey(QAction& item);
    void show(StatusMenu layout);
    void copyShownEndpoint();
    void followApplicationPalette();

    MCPServerStatusModel& model_;
    std::string versionText_;
    std::function<void()> quit_;
    std::function<void()> changed_;
    std::unique_ptr<QMenu> menu_;
    TrayMenuToggle toggle_;
    std::unique_ptr<QObject> paletteWatch_;
    std::unique_ptr<WaylandClipboard> waylandClipboard_;
    bool waylandClipboardLooked_ = false;
    std::vector<Slot> slots_;
    StatusMenu layout_;
    int observer_ = -1;
};

}  // namespace orvanta
