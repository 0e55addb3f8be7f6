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
    connect(notifierHosts_.get(), &StatusNotifierHostWatch::ownerReplaced, this, &DesktopTray::watcherReplaced);
    poll_.start(interval);
    update();
}

void DesktopTray::update() {
    const bool notifierTray = notifierHosts_->present();
    if (!notifierTray) {
        notifierTook_.reset();
    }
    const bool notifierRoad = notifierTray && notifierTook_ != false;
    const bool xembedTray = !notifierRoad && xembedTrayAvailable();
    const TrayRoad road = notifierRoad                      ? TrayRoad::statusNotifier
                          : qtTrayOnXEmbed_.value_or(false) ? TrayRoad::xembed
                                                            : TrayRoad::none;
    const bool refused = road_ == TrayRoad::statusNotifier && !notifierRoad && notifierTook_ == false;
    applyRoad(road, notifierRoad || xembedTray);
    if (notifierRoad) {
        settle(notifierTook_, false);
    } else {
        settle(xembedTray, refused);
    }
}

void DesktopTray::applyRoad(TrayRoad road, bool hostThere) {
    if (!item_ && hostThere) {
        item_ = std::make_unique<StatusTray>(model_, versionText_, quit_,
                                             [this](bool taken) { notifierAnswered(taken); });
    }
    if (road == TrayRoad::statusNotifier && road_ != TrayRoad::statusNotifier) {
        notifierTook_.reset();  // a new item, offered anew
    }
    road_ = road;
    if (item_) {
        item_->setRoad(road);
    }
}

// `refused`: the status-notifier tray has just refused the item, which
// another road now shows or nothing does.
void DesktopTray::settle(std::optional<bool> shown, bool refused) {
    if (!shown) {
        return;  // the watcher's answer is awaited
    }
    const bool changed = shown != shown_;
    shown_ = shown;
    if (*shown && refused) {
        shellLog().info("The tray icon is shown in the X11 tray instead.");
    } else if (!changed) {
        return;
    } else if (*shown) {
        shellLog().info("The tray icon is shown.");
    } else if (notifierTook_ == false) {
        shellLog().info("No tray shows the icon: serving without a menu until a tray takes it.");
    } else {
        shellLog().info("The desktop offers no tray: serving without a menu until one appears.");
    }
    if (changed) {
        emit shownChanged(*shown);
    }
}

// Called from within the item, which a new road may destroy: the road is
// chosen again once that call has returned.
void DesktopTray::notifierAnswered(bool taken) {
    notifierTook_ = taken;
    QMetaObject::invokeMethod(this, &DesktopTray::update, Qt::QueuedConnection);
}

// A watcher that took the name over without a gap knows nothing of the item
// offered to the one before it, and may take one that the other refused.
void DesktopTray::watcherReplaced() {
    const bool offered = road_ == TrayRoad::statusNotifier;
    notifierTook_.reset();
    if (offered) {
        item_->offerAgain();
    } else {
        update();
    }
    if (road_ == TrayRoad::statusNotifier) {
        shellLog().info("The status-notifier watcher passed to a new owner: the tray item is offered to it.");
    }
}

// Qt 6.4 decides once, at its first look, whether QSystemTrayIcon docks by
// XEmbed or becomes a status-notifier item of Qt's own: the item if a
// status-notifier tray is on the bus at that moment. Qt's item would stand
// beside ours, so Qt is let look only while no such tray is there, and the
// answer is checked once more after Qt has looked: a tray that came just
// then leaves Qt's choice unknown, and QSystemTrayIcon is never used. (A
// status-notifier tray that refused the item keeps Qt from looking too.)
bool DesktopTray::xembedTrayAvailable() {
    if (qtTrayOnXEmbed_) {
        return *qtTrayOnXEmbed_ && QSystemTrayIcon::isSystemTrayAvailable();
    }
    if (notifierHosts_->present() || notifierHosts_->askNow()) {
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
