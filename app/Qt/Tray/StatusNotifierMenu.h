#pragma once
// The tray menu as a status-notifier host draws it: the rows of StatusMenu
// exported as com.canonical.dbusmenu. Each row keeps its id while it is
// shown, so a host that holds the menu open updates it in place: new texts
// go out as ItemsPropertiesUpdated, a row that comes or goes as
// LayoutUpdated. No shortcut is exported: the host draws this menu and gets
// the keys, so a shortcut shown there could never be pressed. Main thread.

#include <QDBusContext>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Qt/Tray/StatusNotifierTypes.h"
#include "app/StatusMenu.h"

namespace orvanta {

class StatusNotifierMenu final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    // `act` runs a button's command when the host reports it clicked.
    explicit StatusNotifierMenu(std::function<void(StatusMenuRow::Action)> act);

    // Shows `menu`'s rows from now on and tells the hosts what changed.
    void setMenu(const StatusMenu& menu);

    [[nodiscard]] uint version() const { return 3; }
    [[nodiscard]] QString textDirection() const { return QStringLiteral("ltr"); }
    [[nodiscard]] QString status() const { return QStringLiteral("normal"); }
    [[nodiscard]] QStringList iconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   orvanta::notifier::MenuLayoutItem& layout);
    orvanta::notifier::MenuItemPropertiesList GetGroupProperties(const QList<int>& ids,
                                                                 const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const orvanta::notifier::MenuEvents& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void ItemsPropertiesUpdated(const orvanta::notifier::MenuItemPropertiesList& updatedProps,
                                const orvanta::notifier::MenuItemRemovedPropertiesList& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    struct Item {
        int id;
        QVariantMap properties;
        StatusMenuRow::Action action;
    };

    [[nodiscard]] std::vector<Item> itemsOf(const StatusMenu& menu);
    [[nodiscard]] const Item* find(int id) const;
    [[nodiscard]] bool knows(int id) const { return id == rootId || find(id) != nullptr; }
    [[nodiscard]] QVariantMap propertiesOf(int id, const QStringList& names) const;
    // An error answer to the caller on the bus.
    void refuse(const QString& why);
    // Runs the command of a "clicked" event; false for an id the menu lacks.
    bool handleEvent(int id, const QString& eventId);

    static constexpr int rootId = 0;

    std::function<void(StatusMenuRow::Action)> act_;
    std::vector<Item> items_;
    // A row's id by its kind, command and place among rows of its kind, so
    // that it stays the same when another row comes or goes.
    std::map<std::string, int> ids_;
    uint revision_ = 1;
};

}  // namespace orvanta
