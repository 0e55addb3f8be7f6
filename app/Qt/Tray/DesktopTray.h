#pragma once
// The tray as the application meets it: follows the tray hosts the desktop
// offers, keeps what is known of them, chooses the road the tray item takes
// (chooseTrayRoad), carries it out with the one road object it owns for
// each road, Qt's QSystemTrayIcon and our StatusNotifierItem, and says
// whether a person sees the item. Both show the one TrayMenu. Main thread.

#include <QColor>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/MCPServerStatusModel.h"
#include "app/Qt/Tray/StatusNotifierHostWatch.h"
#include "app/Qt/Tray/StatusNotifierItem.h"
#include "app/Qt/Tray/TrayMenu.h"
#include "app/Qt/Tray/TrayRoad.h"

namespace orvanta {

class DesktopTray final : public QObject {
    Q_OBJECT

public:
    // `quit` runs the application's quit road. Nothing is looked for or
    // shown before watch().
    DesktopTray(MCPServerStatusModel& model, std::string versionText, std::function<void()> quit);
    ~DesktopTray() override;
    DesktopTray(const DesktopTray&) = delete;
    DesktopTray& operator=(const DesktopTray&) = delete;

    // From now on, follows the tray hosts: a status-notifier tray on the
    // session bus is noticed as it comes and goes, an X11 tray host that
    // starts after us within a second (Qt tells of none).
    void watch();

signals:
    // Whether a tray shows the item: once known, then at each change. A
    // status-notifier tray that has not yet answered the item's
    // registration leaves it unknown, so nothing is said before its answer.
    void shownChanged(bool shown);

private:
    void chooseRoad();
    void lookForATray();
    void carryOut(const TrayChoice& choice);
    void leaveRoad();
    void showOnX11Tray();
    void drawX11Icon();
    void offerNotifierItem();
    void notifierAnswered(WatcherAnswer answer);
    void watcherReplaced();
    void showLayout();

    TrayMenu menu_;
    const QString iconThemePath_;  // found once, when the tray is made
    QTimer poll_;
    std::unique_ptr<StatusNotifierHostWatch> notifierHosts_;
    TrayFacts facts_;
    TrayChoice choice_;
    // Made on the XEmbed road once an X11 tray host is there, then kept
    // while the road stays: Qt itself docks a shown icon again in a host
    // that is restarted.
    std::unique_ptr<QSystemTrayIcon> x11Icon_;
    // What x11Icon_ shows: the symbol, in the host's text colour where it
    // names one.
    std::string x11IconSymbol_;
    std::optional<QColor> x11IconInk_;
    std::unique_ptr<StatusNotifierItem> notifierItem_;
};

}  // namespace orvanta
