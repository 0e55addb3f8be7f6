#include "app/Qt/Tray/DesktopTray.h"

#include <QDBusConnection>
#include <QSystemTrayIcon>

#include "app/ShellLog.h"

namespace orvanta {

DesktopTray::DesktopTray(MCPServerStatusModel& model, std::string versionText, std::function<void()> quit)
    : model_(model), versionText_(std::move(versionText)), quit_(std::move(quit)) {
    connect(&poll_, &QTimer::timeout, this, &DesktopTray::update);
}

DesktopTray::~DesktopTray() = default;

void DesktopTray::watch(std::chrono::milliseconds interval) {
    notifierHosts_ = std::make_unique<StatusNotifierHostWatch>(QDBusConnection::sessionBus());
    connect(notifierHosts_.get(), &StatusNotifierHostWatch::presenceChanged, this, &DesktopTray::update);
    poll_.start(interval);
    update();
}

void DesktopTray::update() {
    const bool notifierTray = notifierHosts_->present();
    const bool xembedTray = !notifierTray && xembedTrayAvailable();
    const TrayRoad road = notifierTray                      ? TrayRoad::statusNotifier
                          : qtTrayOnXEmbed_.value_or(false) ? TrayRoad::xembed
                                                            : TrayRoad::none;
    applyRoad(road, notifierTray || xembedTray);
    settle(notifierTray || xembedTray);
}

void DesktopTray::applyRoad(TrayRoad road, bool hostThere) {
    if (!item_ && hostThere) {
        item_ = std::make_unique<StatusTray>(model_, versionText_, quit_);
    }
    road_ = road;
    if (item_) {
        item_->setRoad(road);
    }
}

void DesktopTray::settle(bool shown) {
    if (shown == shown_) {
        return;
    }
    shown_ = shown;
    if (shown) {
        shellLog().info("The tray icon is shown.");
    } else {
        shellLog().info("The desktop offers no tray: serving without a menu until one appears.");
    }
    emit shownChanged(shown);
}

// Qt 6.4 decides once, at its first look, whether QSystemTrayIcon docks by
// XEmbed or becomes a status-notifier item of Qt's own: the item if a
// status-notifier tray is on the bus at that moment. Qt's item would stand
// beside ours, so Qt is let look only while no such tray is there, and the
// answer is checked once more after Qt has looked: a tray that came just
// then leaves Qt's choice unknown, and QSystemTrayIcon is never used.
bool DesktopTray::xembedTrayAvailable() {
    if (qtTrayOnXEmbed_) {
        return *qtTrayOnXEmbed_ && QSystemTrayIcon::isSystemTrayAvailable();
    }
    if (notifierHosts_->askNow()) {
        return false;
    }
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    qtTrayOnXEmbed_ = !notifierHosts_->askNow();
    if (!*qtTrayOnXEmbed_) {
        shellLog().info("A status-notifier tray appeared as Qt looked for a tray: only the status-notifier item is used.");
    }
    return *qtTrayOnXEmbed_ && available;
}

}  // namespace orvanta
