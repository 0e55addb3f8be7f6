#pragma once
// The tray item: the bolt icon and the menu that StatusMenu lays out. The
// menu's actions are made once; a change of the status model only changes
// their texts, their visibility and the icon, so an open menu stays open
// and shows the new values. The primary click opens the same menu as the
// context click. The item reaches the desktop by one road at a time: Qt's
// QSystemTrayIcon on an X11 tray host, or our own status-notifier item,
// whose menu the host draws. Main thread only.

#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MCPServerStatusModel.h"
#include "app/Qt/Tray/StatusNotifierItem.h"
#include "app/Qt/Tray/TrayMenuToggle.h"
#include "app/Qt/Tray/TrayRoad.h"
#include "app/Qt/Tray/WaylandClipboard.h"
#include "app/StatusMenu.h"

namespace orvanta {

class StatusTray {
public:
    // `quit` runs the application's quit road; `notifierAnswered` hears the
    // status-notifier watcher's answer to each registration of the item
    // (see StatusNotifierItem::Commands).
    StatusTray(MCPServerStatusModel& model, std::string versionText, std::function<void()> quit,
               std::function<void(bool taken)> notifierAnswered = {});
    ~StatusTray();
    StatusTray(const StatusTray&) = delete;
    StatusTray& operator=(const StatusTray&) = delete;

    // Shows the item on `road` from now on, and on no other. The
    // status-notifier item is offered on the session bus, where DesktopTray
    // looks for the status-notifier tray.
    void setRoad(TrayRoad road);
    // Registers the status-notifier item with the watcher again, if the item
    // is on that road.
    void offerAgain();
    [[nodiscard]] QMenu& menu() { return *menu_; }
    [[nodiscard]] const StatusMenu& layout() const { return layout_; }
    // What opens and closes the menu on a primary click: QSystemTrayIcon's
    // Trigger goes there, and so may another tray item's.
    [[nodiscard]] TrayMenuToggle& menuToggle() { return toggle_; }

    // The tray's drawing of a symbol.
    [[nodiscard]] static QIcon icon(const std::string& name);

    // Clears the clipboard, then puts the text on it as plain text.
    static void copyToClipboard(const std::string& text);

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
    void update();
    void copyShownEndpoint();
    void act(StatusMenuRow::Action action);
    void openMenuAtPointer();
    void followApplicationPalette();

    MCPServerStatusModel& model_;
    std::string versionText_;
    std::function<void()> quit_;
    std::function<void(bool taken)> notifierAnswered_;
    std::unique_ptr<QMenu> menu_;
    // Made only for the XEmbed road: making one lets Qt choose its road.
    std::unique_ptr<QSystemTrayIcon> icon_;
    TrayMenuToggle toggle_;
    std::unique_ptr<QObject> paletteWatch_;
    std::unique_ptr<StatusNotifierItem> notifierItem_;
    TrayRoad road_ = TrayRoad::none;
    std::unique_ptr<WaylandClipboard> waylandClipboard_;
    bool waylandClipboardLooked_ = false;
    std::vector<Slot> slots_;
    StatusMenu layout_;
    int observer_ = -1;
};

}  // namespace orvanta
