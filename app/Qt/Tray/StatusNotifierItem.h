#pragma once
// The tray item on a status-notifier tray (Plasma, Xfce's panel, waybar,
// GNOME's app-indicator extension): org.kde.StatusNotifierItem under a bus
// name of its own, registered with the desktop's watcher, with its menu
// exported beside it. It says it is a menu (ItemIsMenu), so the host opens
// its own drawing of the menu on the primary click as on the secondary one;
// the host draws that menu where it belongs on every kind of session.
// Main thread. Made only while a watcher with a host is on the bus; it
// leaves the bus when it is destroyed.

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "app/Qt/Tray/StatusNotifierMenu.h"
#include "app/Qt/Tray/StatusNotifierTypes.h"
#include "app/Qt/Tray/TrayRoad.h"
#include "app/StatusMenu.h"

namespace orvanta {

class StatusNotifierItem final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ title)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QDBusObjectPath Menu READ menuPath)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(orvanta::notifier::IconPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString IconAccessibleDesc READ iconAccessibleDesc)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(orvanta::notifier::IconPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(orvanta::notifier::IconPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(orvanta::notifier::ToolTip ToolTip READ toolTip)

public:
    struct Commands {
        // A button of the menu clicked in the host's menu.
        std::function<void(StatusMenuRow::Action)> act;
        // A host that ignores ItemIsMenu asks for a menu with Activate or
        // ContextMenu: the application's own menu, at the pointer. Empty
        // where the application has no menu of its own to open there.
        std::function<void()> openOwnMenu;
        // The watcher's answer to the latest registration: taken or
        // refused; silent when it has not answered within the time-out, and
        // then its answer all the same if it comes later. An item that could
        // not be offered at all counts as refused; that answer comes once
        // the constructor has returned.
        std::function<void(WatcherAnswer)> answered;
    };

    // Takes a bus name of its own on `bus` and registers with the watcher.
    // `iconThemePath` is the program's icon theme (statusIconThemePath()),
    // empty where it has none.
    StatusNotifierItem(QDBusConnection bus, Commands commands, QString iconThemePath);
    ~StatusNotifierItem() override;
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // The rows, the icon and its description from now on; the hosts are
    // told what changed.
    void setMenu(const StatusMenu& menu);

    // Registers with the watcher (again: a watcher that took the name over
    // from another knows nothing of the item).
    void registerWithWatcher();

    [[nodiscard]] QString category() const { return QStringLiteral("ApplicationStatus"); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString status() const { return QStringLiteral("Active"); }
    [[nodiscard]] int windowId() const { return 0; }
    [[nodiscard]] QDBusObjectPath menuPath() const;
    [[nodiscard]] bool itemIsMenu() const { return true; }
    // The bolt by name from the program's own icon theme, which a host
    // recolours to its panel's text; the pictures stay for hosts that look
    // no name up. No name where the theme is missing: a host would look it
    // up elsewhere and find another drawing, or none.
    [[nodiscard]] QString iconThemePath() const { return iconThemePath_; }
    [[nodiscard]] QString iconName() const;
    [[nodiscard]] notifier::IconPixmaps iconPixmap() const { return pixmaps_; }
    [[nodiscard]] QString iconAccessibleDesc() const { return description_; }
    [[nodiscard]] QString noName() const { return {}; }
    [[nodiscard]] notifier::IconPixmaps noPixmaps() const { return {}; }
    [[nodiscard]] notifier::ToolTip toolTip() const;

    // The pictures a host is given of the symbol `iconName`: every size the
    // tray's drawing offers (those a panel commonly asks for), so that none
    // is scaled.
    [[nodiscard]] static notifier::IconPixmaps pixmapsOf(const std::string& iconName);

public slots:
    void Activate(int x, int y);
    void ContextMenu(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString& orientation);

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    void answer(WatcherAnswer answer);
    void openOwnMenu() const;

    QDBusConnection bus_;
    Commands commands_;
    // The bus name the item is found at ("org.kde.StatusNotifierItem-PID-N").
    QString serviceName_;
    std::unique_ptr<StatusNotifierMenu> menu_;
    QString iconThemePath_;
    std::string iconName_;
    notifier::IconPixmaps pixmaps_;
    QString description_;
    bool offered_ = false;
    // An answer to an older registration is dropped: the watcher has
    // been asked again since.
    unsigned registration_ = 0;
    // Runs while the latest registration awaits its answer.
    QTimer silence_;
};

}  // namespace orvanta
