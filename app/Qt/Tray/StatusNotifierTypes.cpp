/*
 * Converts pictures to the (iiay) form a host reads and gives QtDBus the writing and reading of
 * each tray struct. registerTypes has to run before any of these types is sent or received. Each
 * pair of operators writes and reads the fields in the order of the signature named in the header.
 * A layout item wraps each child in a variant, so menus nest while the signature stays fixed.
 */
#include "app/Qt/Tray/StatusNotifierTypes.h"

#include <QDBusMetaType>
#include <QtEndian>

namespace orvanta::notifier {

// After conversion each pixel is a native quint32 0xAARRGGBB, and qToBigEndian stores it as the
// bytes A, R, G, B on any processor. Opaque red, 0xFFFF0000, becomes FF FF 00 00, and a 16×16
// picture fills 1024 bytes. Reading width pixels per scan line skips any padding at the line's
// end. A null picture gives 0×0 and an empty array.
IconPixmap iconPixmapOf(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    IconPixmap pixmap{argb.width(), argb.height(), QByteArray(argb.width() * argb.height() * 4, '\0')};
    auto* out = reinterpret_cast<uchar*>(pixmap.argb.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x, out += 4) {
            qToBigEndian(line[x], out);
        }
    }
    return pixmap;
}

// Each type must be registered before QtDBus can marshal it in a call, a reply or a signal.
void registerTypes() {
    qDBusRegisterMetaType<IconPixmap>();
    qDBusRegisterMetaType<IconPixmaps>();
    qDBusRegisterMetaType<ToolTip>();
    qDBusRegisterMetaType<MenuLayoutItem>();
    qDBusRegisterMetaType<MenuItemProperties>();
    qDBusRegisterMetaType<MenuItemPropertiesList>();
    qDBusRegisterMetaType<MenuItemRemovedProperties>();
    qDBusRegisterMetaType<MenuItemRemovedPropertiesList>();
    qDBusRegisterMetaType<MenuEvent>();
    qDBusRegisterMetaType<MenuEvents>();
    // The exported signatures spell the lists by these names, and QtDBus
    // finds a signal's types by the names written there.
    qRegisterMetaType<IconPixmaps>("orvanta::notifier::IconPixmaps");
    qRegisterMetaType<MenuItemPropertiesList>("orvanta::notifier::MenuItemPropertiesList");
    qRegisterMetaType<MenuItemRemovedPropertiesList>("orvanta::notifier::MenuItemRemovedPropertiesList");
    qRegisterMetaType<MenuEvents>("orvanta::notifier::MenuEvents");
}

// The order width, height, bytes is the (iiay) order a host reads.
QDBusArgument& operator<<(QDBusArgument& argument, const IconPixmap& value) {
    argument.beginStructure();
    argument << value.width << value.height << value.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, IconPixmap& value) {
    argument.beginStructure();
    argument >> value.width >> value.height >> value.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const ToolTip& value) {
    argument.beginStructure();
    argument << value.iconName << value.pixmaps << value.title << value.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ToolTip& value) {
    argument.beginStructure();
    argument >> value.iconName >> value.pixmaps >> value.title >> value.text;
    argument.endStructure();
    return argument;
}

// The children are variants (av), so the signature does not recurse.
QDBusArgument& operator<<(QDBusArgument& argument, const MenuLayoutItem& value) {
    argument.beginStructure();
    argument << value.id << value.properties;
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const MenuLayoutItem& child : value.children) {
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

// Children are cleared first, so a reused value does not keep earlier rows. Each child variant
// arrives as a QDBusArgument and is read by this same operator, recursively.
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuLayoutItem& value) {
    argument.beginStructure();
    argument >> value.id >> value.properties;
    value.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        MenuLayoutItem item;
        qvariant_cast<QDBusArgument>(child.variant()) >> item;
        value.children.push_back(std::move(item));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const MenuItemProperties& value) {
    argument.beginStructure();
    argument << value.id << value.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, MenuItemProperties& value) {
    argument.beginStructure();
    argument >> value.id >> value.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const MenuItemRemovedProperties& value) {
    argument.beginStructure();
    argument << value.id << value.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, MenuItemRemovedProperties& value) {
    argument.beginStructure();
    argument >> value.id >> value.names;
    argument.endStructure();
    return argument;
}

// The order is (isvu): id, event name, data, timestamp.
QDBusArgument& operator<<(QDBusArgument& argument, const MenuEvent& value) {
    argument.beginStructure();
    argument << value.id << value.eventId << value.data << value.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, MenuEvent& value) {
    argument.beginStructure();
    argument >> value.id >> value.eventId >> value.data >> value.timestamp;
    argument.endStructure();
    return argument;
}

}  // namespace orvanta::notifier
