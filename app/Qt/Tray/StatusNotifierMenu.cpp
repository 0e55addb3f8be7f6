/*
 * Exports the tray's rows over com.canonical.dbusmenu. setMenu turns each StatusMenu into items
 * whose ids come from itemsOf. It then either raises the revision and emits LayoutUpdated when the
 * sequence of ids changed, or emits only the properties that changed. The host's reads (GetLayout,
 * GetGroupProperties, GetProperty) go through propertiesOf and find, with id 0 as the root. Clicks
 * go through handleEvent, which queues the row's command, and an id the menu lacks is answered
 * through refuse.
 */
#include "app/Qt/Tray/StatusNotifierMenu.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QMetaObject>

#include <algorithm>

namespace orvanta {

namespace {

// The host reads one underscore as the mark of an access key, so a
// status text such as a path with underscores would lose them.
QString menuLabel(const std::string& title) {
    // Doubling keeps the text as written: "a_b" goes out as "a__b", which the host shows as "a_b".
    return QString::fromStdString(title).replace(QLatin1Char('_'), QStringLiteral("__"));
}

QVariantMap rowProperties(const StatusMenuRow& row) {
    switch (row.kind) {
        case StatusMenuRow::Kind::separator:
            return {{QStringLiteral("type"), QStringLiteral("separator")}};
        case StatusMenuRow::Kind::text:
            // Information, never a command: shown like the Qt menu's
            // disabled rows.
            return {{QStringLiteral("label"), menuLabel(row.title)}, {QStringLiteral("enabled"), false}};
        case StatusMenuRow::Kind::button:
            return {{QStringLiteral("label"), menuLabel(row.title)}, {QStringLiteral("enabled"), true}};
    }
    return {};
}

// Kind, command and place are joined as numbers: kind 2, action 1 at place 0 gives "2/1/0".
std::string rowKey(const StatusMenuRow& row, int place) {
    return std::to_string(static_cast<int>(row.kind)) + "/" + std::to_string(static_cast<int>(row.action)) + "/" +
           std::to_string(place);
}

// An empty list of names returns every property; a name the map lacks is skipped, not reported.
QVariantMap only(const QVariantMap& properties, const QStringList& names) {
    if (names.isEmpty()) {
        return properties;
    }
    QVariantMap chosen;
    for (const QString& name : names) {
        if (const auto found = properties.find(name); found != properties.end()) {
            chosen.insert(name, *found);
        }
    }
    return chosen;
}

}  // namespace

// Only a call that came over the bus gets an error reply; a direct call just goes on to its own
// return value.
void StatusNotifierMenu::refuse(const QString& why) {
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::InvalidArgs, why);
    }
}

StatusNotifierMenu::StatusNotifierMenu(std::function<void(StatusMenuRow::Action)> act) : act_(std::move(act)) {}

// ids_ only grows, so a key keeps its first id for the object's life; new keys get ids_.size() +
// 1, which starts at 1 and never meets rootId. The place-0 key serves as the counter for its kind
// and command. For three text rows the keys end in /0, /1 and /2 and get ids 1, 2 and 3. If one of
// them goes, the other two take places 0 and 1 and so ids 1 and 2.
std::vector<StatusNotifierMenu::Item> StatusNotifierMenu::itemsOf(const StatusMenu& menu) {
    std::vector<Item> items;
    std::map<std::string, int> seen;
    for (const StatusMenuRow& row : menu.rows) {
        const std::string kindKey = rowKey(row, 0);
        const std::string key = rowKey(row, seen[kindKey]++);
        const auto [place, added] = ids_.try_emplace(key, static_cast<int>(ids_.size()) + 1);
        items.push_back(Item{place->second, rowProperties(row), row.action});
    }
    return items;
}

void StatusNotifierMenu::setMenu(const StatusMenu& menu) {
    std::vector<Item> items = itemsOf(menu);
    // With four iterators, lists of different lengths compare unequal, so a row that comes or goes
    // also takes the LayoutUpdated path.
    const bool sameRows = std::equal(items.begin(), items.end(), items_.begin(), items_.end(),
                                     [](const Item& a, const Item& b) { return a.id == b.id; });
    if (!sameRows) {
        items_ = std::move(items);
        // The revision is raised before the signal, so the host's following GetLayout returns the
        // same number.
        emit LayoutUpdated(++revision_, rootId);
        return;
    }
    notifier::MenuItemPropertiesList updated;
    notifier::MenuItemRemovedPropertiesList removed;
    // The ids matched, so both lists have the same length and index i names the same row in each.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QVariantMap& before = items_[i].properties;
        const QVariantMap& now = items[i].properties;
        if (before == now) {
            continue;
        }
        updated.push_back({items[i].id, now});
        QStringList gone;
        for (auto property = before.begin(); property != before.end(); ++property) {
            if (!now.contains(property.key())) {
                gone.push_back(property.key());
            }
        }
        if (!gone.isEmpty()) {
            removed.push_back({items[i].id, gone});
        }
    }
    // Taken even when nothing changed, so items_ always holds the latest texts.
    items_ = std::move(items);
    if (!updated.isEmpty()) {
        emit ItemsPropertiesUpdated(updated, removed);
    }
}

const StatusNotifierMenu::Item* StatusNotifierMenu::find(int id) const {
    const auto found = std::find_if(items_.begin(), items_.end(), [id](const Item& item) { return item.id == id; });
    return found == items_.end() ? nullptr : &*found;
}

QVariantMap StatusNotifierMenu::propertiesOf(int id, const QStringList& names) const {
    if (id == rootId) {
        return only({{QStringLiteral("children-display"), QStringLiteral("submenu")}}, names);
    }
    const Item* item = find(id);
    return item == nullptr ? QVariantMap{} : only(item->properties, names);
}

// Only one level exists: depth 0 returns the root alone, and any other depth, including -1,
// returns it with every row as a childless child. A row asked for as parent comes back without
// children.
uint StatusNotifierMenu::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                   notifier::MenuLayoutItem& layout) {
    if (!knows(parentId)) {
        refuse(QStringLiteral("No menu item has the id %1").arg(parentId));
        return 0;
    }
    layout = {parentId, propertiesOf(parentId, propertyNames), {}};
    if (parentId == rootId && recursionDepth != 0) {
        for (const Item& item : items_) {
            layout.children.push_back({item.id, only(item.properties, propertyNames), {}});
        }
    }
    return revision_;
}

// Ids the menu lacks are left out of the answer without an error.
notifier::MenuItemPropertiesList StatusNotifierMenu::GetGroupProperties(const QList<int>& ids,
                                                                        const QStringList& propertyNames) {
    // No ids asks for every row.
    QList<int> wanted = ids;
    if (wanted.isEmpty()) {
        for (const Item& item : items_) {
            wanted.push_back(item.id);
        }
    }
    notifier::MenuItemPropertiesList found;
    for (const int id : wanted) {
        if (knows(id)) {
            found.push_back({id, propertiesOf(id, propertyNames)});
        }
    }
    return found;
}

// A known row that lacks the property is refused too, such as "label" on a separator.
QDBusVariant StatusNotifierMenu::GetProperty(int id, const QString& name) {
    const QVariantMap properties = propertiesOf(id, {name});
    if (!knows(id) || properties.isEmpty()) {
        refuse(QStringLiteral("Menu item %1 has no property %2").arg(id).arg(name));
        return {};
    }
    return QDBusVariant(properties.first());
}

// The event's data and timestamp are not used.
void StatusNotifierMenu::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    if (!handleEvent(id, eventId)) {
        refuse(QStringLiteral("No menu item has the id %1").arg(id));
    }
}

QList<int> StatusNotifierMenu::EventGroup(const notifier::MenuEvents& events) {
    QList<int> unknown;
    for (const notifier::MenuEvent& event : events) {
        if (!handleEvent(event.id, event.eventId)) {
            unknown.push_back(event.id);
        }
    }
    // An error is sent only when every event failed; an empty list fails none.
    if (!events.isEmpty() && unknown.size() == events.size()) {
        refuse(QStringLiteral("No menu item has any of the ids given"));
    }
    return unknown;
}

bool StatusNotifierMenu::handleEvent(int id, const QString& eventId) {
    if (!knows(id)) {
        return false;
    }
    const Item* item = find(id);
    // Events other than "clicked", and clicks on rows without a command, are accepted and do
    // nothing.
    if (eventId == QLatin1String("clicked") && item != nullptr && item->action != StatusMenuRow::Action::none) {
        // After the reply: quitting ends the connection the reply goes out on.
        QMetaObject::invokeMethod(this, [this, action = item->action] { act_(action); }, Qt::QueuedConnection);
    }
    return true;
}

// The rows are brought up to date as the model changes, never on demand.
bool StatusNotifierMenu::AboutToShow(int id) {
    // False tells the host nothing has to be fetched before the menu is shown.
    if (!knows(id)) {
        refuse(QStringLiteral("No menu item has the id %1").arg(id));
    }
    return false;
}

// An empty list means no row needs fetching again; unknown ids go into idErrors, with no error
// reply.
QList<int> StatusNotifierMenu::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    for (const int id : ids) {
        if (!knows(id)) {
            idErrors.push_back(id);
        }
    }
    return {};
}

}  // namespace orvanta
