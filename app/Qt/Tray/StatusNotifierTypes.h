#pragma once
// The D-Bus shapes of a desktop's status-notifier tray, in one place: the
// item's pictures and tool tip (org.kde.StatusNotifierItem) and the menu's
// layout, properties and events (com.canonical.dbusmenu). The names and
// paths the two interfaces are found at live here too.

#include <QDBusArgument>
#include <QDBusVariant>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace orvanta::notifier {

inline constexpr auto watcherService = "org.kde.StatusNotifierWatcher";
inline constexpr auto watcherPath = "/StatusNotifierWatcher";
inline constexpr auto watcherInterface = "org.kde.StatusNotifierWatcher";
inline constexpr auto itemInterface = "org.kde.StatusNotifierItem";
inline constexpr auto menuInterface = "com.canonical.dbusmenu";
// A host given a bus name looks for the item at this path.
inline constexpr auto itemPath = "/StatusNotifierItem";
inline constexpr auto menuPath = "/StatusNotifierItem/Menu";

// One picture: (iiay), ARGB32 pixels in network byte order.
struct IconPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using IconPixmaps = QList<IconPixmap>;

// `picture` as a host reads it.
[[nodiscard]] IconPixmap iconPixmapOf(const QImage& picture);

// (sa(iiay)ss): icon name, pictures, title, text.
struct ToolTip {
    QString iconName;
    IconPixmaps pixmaps;
    QString title;
    QString text;
};

// (ia{sv}av): an item, its properties and its children, each child a
// variant holding another such item.
struct MenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<MenuLayoutItem> children;
};

// (ia{sv}): an item's properties that changed.
struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuItemPropertiesList = QList<MenuItemProperties>;

// (ias): the names of properties an item no longer has.
struct MenuItemRemovedProperties {
    int id = 0;
    QStringList names;
};
using MenuItemRemovedPropertiesList = QList<MenuItemRemovedProperties>;

// (isvu): one event of EventGroup.
struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;

// Makes the types above known to QtDBus; once per process, before any is sent.
void registerTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const IconPixmap& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, IconPixmap& value);
QDBusArgument& operator<<(QDBusArgument& argument, const ToolTip& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, ToolTip& value);
QDBusArgument& operator<<(QDBusArgument& argument, const MenuLayoutItem& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuLayoutItem& value);
QDBusArgument& operator<<(QDBusArgument& argument, const MenuItemProperties& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuItemProperties& value);
QDBusArgument& operator<<(QDBusArgument& argument, const MenuItemRemovedProperties& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuItemRemovedProperties& value);
QDBusArgument& operator<<(QDBusArgument& argument, const MenuEvent& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuEvent& value);

}  // namespace orvanta::notifier

Q_DECLARE_METATYPE(orvanta::notifier::IconPixmap)
Q_DECLARE_METATYPE(orvanta::notifier::ToolTip)
Q_DECLARE_METATYPE(orvanta::notifier::MenuLayoutItem)
Q_DECLARE_METATYPE(orvanta::notifier::MenuItemProperties)
Q_DECLARE_METATYPE(orvanta::notifier::MenuItemRemovedProperties)
Q_DECLARE_METATYPE(orvanta::notifier::MenuEvent)
