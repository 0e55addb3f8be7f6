/*
 * Offers the application's tray item on the session bus as a status-notifier item. The constructor
 * exports the item and its menu object, claims a unique service name and registers that name with
 * the watcher. Each answer (taken, refused, or silent after the timeout) goes to the answered
 * command. setMenu() passes new layouts to the exported menu and raises NewIcon and NewToolTip as
 * needed, and clicks from the host reach the openOwnMenu command. The destructor drops the name
 * before the objects.
 */
#include "app/Qt/Tray/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaObject>

#include "app/Qt/Tray/TrayIcon.h"
#include "app/Qt/Tray/TrayIconTheme.h"
#include "platform/BuildInfo.h"
#include "platform/Log.h"

namespace orvanta {

namespace {

const platform::Logger& logger() {
    static const platform::Logger instance(platform::build::serverBundleIdentifier, "StatusNotifierItem");
    return instance;
}

// A watcher that never answers must not leave the person without a word for
// D-Bus's default 25 s: after this it counts as one that refused, until it
// answers (within those 25 s).
constexpr int registrationTimeoutMs = 3000;

// One name per item made in this process: a name that is let go of may
// still be known to a host that is slow to hear of it.
QString nextServiceName() {
    static int made = 0;
    // For process 4242, the second item made is named org.kde.StatusNotifierItem-4242-2.
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++made);
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, Commands commands, QString iconThemePath)
    : bus_(std::move(bus)),
      commands_(std::move(commands)),
      serviceName_(nextServiceName()),
      menu_(std::make_unique<StatusNotifierMenu>(commands_.act)),
      iconThemePath_(std::move(iconThemePath)) {
    notifier::registerTypes();
    // One shot per registration: registerWithWatcher() restarts it, and only the current
    // registration's reply stops it.
    silence_.setSingleShot(true);
    silence_.setInterval(registrationTimeoutMs);
    connect(&silence_, &QTimer::timeout, this, [this] {
        logger().error("The tray has not answered the tray item's registration within %ld s: no tray shows it "
                       "until it does.",
                       registrationTimeoutMs / 1000);
        // A late reply can still follow this with taken or refused, because the timeout does not
        // bump registration_.
        answer(WatcherAnswer::silent);
    });
    const bool exported =
        bus_.registerObject(QString::fromLatin1(notifier::itemPath), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) &&
        bus_.registerObject(QString::fromLatin1(notifier::menuPath), menu_.get(),
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties);
    // The name is claimed only after both objects are exported, so a host that sees the name finds
    // them.
    if (!exported || !bus_.registerService(serviceName_)) {
        logger().error("Could not offer the tray item on the session bus: %{public}s",
                       bus_.lastError().message().toStdString());
        // Queued so the answer reaches the owner after this constructor has returned. offered_
        // stays false, so registerWithWatcher() does nothing for this item.
        QMetaObject::invokeMethod(this, [this] { answer(WatcherAnswer::refused); }, Qt::QueuedConnection);
        return;
    }
    offered_ = true;
    registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem() {
    if (!bus_.isConnected()) {
        return;  // nothing was offered on a bus that never answered
    }
    // The watcher forgets the item when its name goes.
    bus_.unregisterService(serviceName_);
    bus_.unregisterObject(QString::fromLatin1(notifier::menuPath));
    bus_.unregisterObject(QString::fromLatin1(notifier::itemPath));
}

void StatusNotifierItem::registerWithWatcher() {
    if (!offered_) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(notifier::watcherService), QString::fromLatin1(notifier::watcherPath),
        QString::fromLatin1(notifier::watcherInterface), QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    // Each call gets a new number and a reply to an earlier call is dropped, so only the answer to
    // the latest registration counts.
    const unsigned registration = ++registration_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, registration](QDBusPendingCallWatcher* finished) {
        // Freed in either case, including when the reply is dropped.
        finished->deleteLater();
        if (registration != registration_) {
            return;
        }
        silence_.stop();
        const QDBusPendingReply<> reply = *finished;
        if (reply.isError()) {
            logger().error("The tray did not take the tray item: %{public}s", reply.error().message().toStdString());
        }
        answer(reply.isError() ? WatcherAnswer::refused : WatcherAnswer::taken);
    });
    silence_.start();
}

void StatusNotifierItem::answer(WatcherAnswer answer) {
    // An empty answered command just drops the answer.
    if (commands_.answered) {
        commands_.answered(answer);
    }
}

void StatusNotifierItem::setMenu(const StatusMenu& menu) {
    menu_->setMenu(menu);
    const bool newIcon = menu.iconName != iconName_;
    if (newIcon) {
        iconName_ = menu.iconName;
        // Pixmaps are rendered again only when the symbol changes, not for each new description.
        pixmaps_ = pixmapsOf(iconName_);
    }
    const QString description = QString::fromStdString(menu.description);
    const bool newDescription = description != description_;
    description_ = description;
    // Hosts read the icon's description again with the icon.
    if (newIcon || newDescription) {
        emit NewIcon();
    }
    if (newDescription) {
        emit NewToolTip();
    }
}

QString StatusNotifierItem::iconName() const {
    // Empty when no icon theme path was found or when no layout has named an icon yet.
    if (iconThemePath_.isEmpty() || iconName_.empty()) {
        return {};
    }
    return statusIconName(iconName_);
}

QString StatusNotifierItem::title() const {
    return QString::fromUtf8(platform::build::applicationName);
}

QDBusObjectPath StatusNotifierItem::menuPath() const {
    return QDBusObjectPath(QString::fromLatin1(notifier::menuPath));
}

notifier::ToolTip StatusNotifierItem::toolTip() const {
    // Only description_ is filled; every other field is left empty.
    return {QString(), {}, description_, QString()};
}

notifier::IconPixmaps StatusNotifierItem::pixmapsOf(const std::string& iconName) {
    const QIcon icon = trayIcon(iconName);
    notifier::IconPixmaps pixmaps;
    // One pixmap per size the icon has, rendered at scale 1.0 so each pixmap keeps its nominal
    // size.
    for (const QSize& size : icon.availableSizes()) {
        pixmaps.push_back(notifier::iconPixmapOf(icon.pixmap(size, 1.0).toImage()));
    }
    return pixmaps;
}

void StatusNotifierItem::Activate(int, int) {
    // The host's coordinates are ignored; the menu opens through the openOwnMenu command.
    openOwnMenu();
}

void StatusNotifierItem::ContextMenu(int, int) {
    openOwnMenu();
}

// The middle click and the wheel have nothing to do here.
void StatusNotifierItem::SecondaryActivate(int, int) {}

void StatusNotifierItem::Scroll(int, const QString&) {}

void StatusNotifierItem::openOwnMenu() const {
    // An empty command leaves the click without effect.
    if (commands_.openOwnMenu) {
        commands_.openOwnMenu();
    }
}

}  // namespace orvanta
