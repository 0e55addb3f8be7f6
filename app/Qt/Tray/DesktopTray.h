#pragma once
// The tray as the application meets it: follows the tray hosts the desktop
// offers, chooses the road the tray item takes, shows the item there and
// says whether a person sees it. The road is the status-notifier item while
// a status-notifier tray is on the session bus and has not refused it, else
// XEmbed once Qt has settled on it (see xembedTrayAvailable), else none.
// Main thread.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/MCPServerStatusModel.h"
#include "app/Qt/Tray/StatusNotifierHostWatch.h"
#include "app/Qt/Tray/StatusTray.h"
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
    // starts after us within `interval` (Qt tells of none).
    void watch(std::chrono::milliseconds interval = std::chrono::seconds(1));

signals:
    // Whether a tray shows the item: once known, then at each change. A
    // status-notifier tray that has not yet answered the item's
    // registration leaves it unknown, so nothing is said before its answer.
    void shownChanged(bool shown);

private:
    void update();
    void applyRoad(TrayRoad road, bool hostThere);
    void settle(std::optional<bool> shown, bool refused);
    void notifierAnswered(bool taken);
    void watcherReplaced();
    [[nodiscard]] bool xembedTrayAvailable();

    MCPServerStatusModel& model_;
    std::string versionText_;
    std::function<void()> quit_;
    QTimer poll_;
    std::unique_ptr<StatusNotifierHostWatch> notifierHosts_;
    // Whether Qt's QSystemTrayIcon docks by XEmbed; unknown until Qt has
    // looked (see xembedTrayAvailable).
    std::optional<bool> qtTrayOnXEmbed_;
    // The status-notifier watcher's answer to the item now offered: none
    // while it is awaited. A refusal holds until the watcher goes or passes
    // its name on.
    std::optional<bool> notifierTook_;
    // Made when a tray first shows the item, then kept: Qt itself puts a
    // shown icon back into an X11 tray host that is restarted.
    std::unique_ptr<StatusTray> item_;
    TrayRoad road_ = TrayRoad::none;
    std::optional<bool> shown_;
};

}  // namespace orvanta
