#include "app/Qt/Tray/DesktopTray.h"

#include <QDBusConnection>
#include <QMetaObject>

#include "app/DesktopSession.h"
#include "app/Qt/Tray/TrayIcon.h"
#include "app/Qt/Tray/TrayIconTheme.h"
#include "app/Qt/Tray/XEmbedTrayColors.h"
#include "app/ShellLog.h"

namespace orvanta {

DesktopTray::DesktopTray(MCPServerStatusModel& model, std::string versionText, std::function<void()> quit)
    : menu_(model, std::move(versionText), std::move(quit), [this] { showLayout(); }),
      iconThemePath_(statusIconThemePath()) {
    connect(&poll_, &QTimer::timeout, this, &DesktopTray::chooseRoad);
}

DesktopTray::~DesktopTray() {
    leaveRoad();
}

void DesktopTray::watch() {
    notifierHosts_ = std::make_unique<StatusNotifierHostWatch>(QDBusConnection::sessionBus());
    connect(notifierHosts_.get(), &StatusNotifierHostWatch::presenceChanged, this, &DesktopTray::chooseRoad);
    connect(notifierHosts_.get(), &StatusNotifierHostWatch::ownerReplaced, this, &DesktopTray::watcherReplaced);
    poll_.start(std::chrono::seconds(1));
    chooseRoad();
}

void DesktopTray::chooseRoad() {
    facts_.notifier = notifierHosts_->present() ? NotifierTray::present : NotifierTray::absent;
    if (facts_.notifier == NotifierTray::absent) {
        facts_.answer = WatcherAnswer::awaited;  // a refusal holds only while its watcher is there
    }
    if (qtMayLookForATray(facts_)) {
        lookForATray();
    }
    const bool x11Tray = facts_.qtLook == QtTrayLook::xembed && QSystemTrayIcon::isSystemTrayAvailable();
    facts_.x11 = x11Tray ? X11Tray::present : X11Tray::absent;
    carryOut(chooseTrayRoad(facts_, choice_));
    if (x11Tray) {
        drawX11Icon();  // a host restarted, or switched to another theme, may name another colour
    }
}

// Qt's one look (see QtTrayLook), taken while the host watch, which asked
// the bus at its start and follows it since, knows of no status-notifier
// tray: the one question left is whether one came as Qt looked.
void DesktopTray::lookForATray() {
    static_cast<void>(QSystemTrayIcon::isSystemTrayAvailable());
    if (notifierHosts_->askNow()) {
        facts_.qtLook = QtTrayLook::notifierCame;
        shellLog().info("A status-notifier tray appeared as Qt looked for a tray: only the status-notifier item is used.");
    } else {
        facts_.qtLook = QtTrayLook::xembed;
    }
}

void DesktopTray::carryOut(const TrayChoice& choice) {
    if (choice.road != choice_.road) {
        leaveRoad();  // before the new road is taken, so that no panel ever shows the item twice
    }
    if (choice.road == TrayRoad::xembed && !x11Icon_ && facts_.x11 == X11Tray::present) {
        showOnX11Tray();
    }
    if (choice.road == TrayRoad::statusNotifier && !notifierItem_) {
        offerNotifierItem();
    }
    const bool changed = choice.shown != choice_.shown;
    choice_ = choice;
    if (const std::string_view line = trayLineText(choice.line); !line.empty()) {
        shellLog().info("%{public}s", line);
    }
    if (changed && choice.shown) {
        emit shownChanged(*choice.shown);
    }
}

void DesktopTray::leaveRoad() {
    notifierItem_.reset();
    if (x11Icon_) {
        x11Icon_->hide();
        x11Icon_.reset();
    }
}

void DesktopTray::showOnX11Tray() {
    x11Icon_ = std::make_unique<QSystemTrayIcon>();
    x11Icon_->setContextMenu(&menu_.menu());
    x11Icon_->setToolTip(QString::fromStdString(menu_.layout().description));
    x11IconSymbol_.clear();
    drawX11Icon();
    connect(x11Icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            menu_.primaryClick(x11Icon_->geometry());
        }
    });
    x11Icon_->show();
}

void DesktopTray::offerNotifierItem() {
    // The host does not say where its icon is (Activate's x and y are not
    // screen coordinates on every host): the menu opens at the pointer. In a
    // Wayland session an application cannot place a menu by the tray, so a
    // menu of our own would be drawn misplaced: a host that asks for one
    // gets none.
    std::function<void()> openOwnMenu;
    if (!waylandSession()) {
        openOwnMenu = [this] { menu_.primaryClick(QRect()); };
    }
    notifierItem_ = std::make_unique<StatusNotifierItem>(
        QDBusConnection::sessionBus(),
        StatusNotifierItem::Commands{.act = [this](StatusMenuRow::Action action) { menu_.act(action); },
                                     .openOwnMenu = std::move(openOwnMenu),
                                     .answered = [this](WatcherAnswer answer) { notifierAnswered(answer); }},
        iconThemePath_);
    notifierItem_->setMenu(menu_.layout());
}

// Called from within the item, which a new road may destroy: the road is
// chosen again once that call has returned.
void DesktopTray::notifierAnswered(WatcherAnswer answer) {
    facts_.answer = answer;
    QMetaObject::invokeMethod(this, &DesktopTray::chooseRoad, Qt::QueuedConnection);
}

// A watcher that took the name over without a gap knows nothing of the item
// offered to the one before it, and may take one that the other refused.
void DesktopTray::watcherReplaced() {
    facts_.answer = WatcherAnswer::awaited;
    if (notifierItem_) {
        notifierItem_->registerWithWatcher();
    }
    chooseRoad();  // offers a new item where the one before had refused it
    if (choice_.road == TrayRoad::statusNotifier) {
        shellLog().info("The status-notifier watcher passed to a new owner: the tray item is offered to it.");
    }
}

// An X11 tray host that names its text colour gets the bolt in it alone;
// one that names none, two tones that stand out on any panel. Drawn again
// only when either changed.
void DesktopTray::drawX11Icon() {
    if (!x11Icon_) {
        return;
    }
    const std::string& symbol = menu_.layout().iconName;
    const std::optional<QColor> ink = xembedTrayTextColor();
    if (symbol == x11IconSymbol_ && ink == x11IconInk_) {
        return;
    }
    x11IconSymbol_ = symbol;
    x11IconInk_ = ink;
    x11Icon_->setIcon(ink ? trayIcon(symbol, *ink) : trayIcon(symbol));
}

// The menu shows the new layout already; the icon follows it on either road.
void DesktopTray::showLayout() {
    if (x11Icon_) {
        drawX11Icon();
        x11Icon_->setToolTip(QString::fromStdString(menu_.layout().description));
    }
    if (notifierItem_) {
        notifierItem_->setMenu(menu_.layout());
    }
}

}  // namespace orvanta
