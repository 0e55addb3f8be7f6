// orvanta-notifier-watcher [--refuse | --silent] [--queue]: a desktop's
// status-notifier watcher and host on the session bus, as far as a tray icon
// needs one. It says a host is there, takes the registrations of
// status-notifier items and prints "item SERVICE" for each ("watching" once it
// owns its name). With --refuse it answers every registration with an error
// instead and prints "refused SERVICE"; with --silent it leaves each one
// unanswered ("silent SERVICE") until told to answer. With --queue it waits in
// the bus's queue for a name that another watcher owns ("queued"), and takes
// it when that one releases it. Like a panel, it reads the newest item and its
// menu, and takes commands on standard input, one a line, answering on
// standard output:
//   get PROPERTY   "PROPERTY=VALUE" (pictures as SIZE/DIGEST, one per size)
//   layout         "layout ROW | ROW | ...", a separator as "---", a row the
//                  user cannot choose marked " (disabled)"
//   click LABEL    sends the menu's Event "clicked" to that row: "clicked LABEL"
//   activate       calls Activate(0, 0) as a left click does: "activated"
//   release        lets go of the watcher's name, which passes straight to a
//                  watcher queued for it: "released"
//   answer         (--silent) takes the registrations left unanswered, as
//                  a watcher that answers late: "item SERVICE" for each
// The item's menu signals print "signal NAME" as they come.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

// Flushes after every line because stdout to a pipe is buffered, and the driving test reads
// replies line by line.
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The pictures of a(iiay) as "16x16/1a2b3c4d 22x22/...".
QString describePictures(const QDBusArgument& argument) {
    // Reads the a(iiay) array one structure at a time. Each picture is named by its size and the
    // first eight hex digits of the SHA-1 of its pixels, so a test can tell pictures apart without
    // comparing bytes.
    QStringList pictures;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
        const QByteArray digest = QCryptographicHash::hash(pixels, QCryptographicHash::Sha1).toHex().left(8);
        pictures.append(QStringLiteral("%1x%2/%3").arg(width).arg(height).arg(QString::fromLatin1(digest)));
    }
    argument.endArray();
    return pictures.join(QLatin1Char(' '));
}

// Gives the text that the get command prints. Object paths print as their path and picture lists
// as described above. Any other D-Bus structure prints as its signature in angle brackets,
// booleans as true or false, and everything else through QVariant::toString.
QString describe(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    // Compound values arrive still marshalled as QDBusArgument, so their signature decides how
    // they are read.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentSignature() == QLatin1String("a(iiay)")) {
            return describePictures(argument);
        }
        return QStringLiteral("<%1>").arg(argument.currentSignature());
    }
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return value.toString();
}

// One top-level menu row. The id addresses Event calls, and the properties hold entries such as
// type, label and enabled.
struct Row {
    int id = 0;
    QVariantMap properties;
};

// Reads a GetLayout reply, whose second argument is the root structure of id, properties and
// children. Only the root's direct children become rows. Each child is unwrapped from its variant
// and read for id and properties, and endStructure() skips the child's own children.
QList<Row> readRows(const QDBusMessage& reply) {
    QList<Row> rows;
    const auto layout = reply.arguments().value(1).value<QDBusArgument>();
    int rootId = 0;
    QVariantMap rootProperties;
    layout.beginStructure();
    // The root's id and properties are read only to move past them to the children.
    layout >> rootId >> rootProperties;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const auto item = child.variant().value<QDBusArgument>();
        Row row;
        item.beginStructure();
        item >> row.id >> row.properties;
        item.endStructure();
        rows.append(row);
    }
    layout.endArray();
    layout.endStructure();
    return rows;
}

// Separators print as ---, and a doubled underscore prints as one. A row counts as enabled unless
// its properties say otherwise, since the lookup defaults to true.
QString rowText(const Row& row) {
    if (row.properties.value(QStringLiteral("type")).toString() == QLatin1String("separator")) {
        return QStringLiteral("---");
    }
    QString label = row.properties.value(QStringLiteral("label")).toString().replace(QStringLiteral("__"), QStringLiteral("_"));
    if (!row.properties.value(QStringLiteral("enabled"), true).toBool()) {
        label += QStringLiteral(" (disabled)");
    }
    return label;
}

}  // namespace

// The well-known name taken at start or from the queue, and dropped by the release command.
constexpr auto watcherName = "org.kde.StatusNotifierWatcher";

// Exported with all slots, properties and signals, so its public slots become the D-Bus methods
// and its Qt signals the D-Bus signals. QDBusContext gives a slot the message it is handling,
// which is needed to refuse a registration or answer it later.
class NotifierWatcher final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)

public:
    // How RegisterStatusNotifierItem answers, fixed from the command line. `take` registers at
    // once, `refuse` replies with an error, and `none` holds the reply until the answer command.
    enum class Answer { take, refuse, none };

    NotifierWatcher(QDBusConnection bus, Answer answer) : bus_(std::move(bus)), answer_(answer) {}

    // Always reports a registered host and protocol version 0, whatever has actually registered.
    [[nodiscard]] bool isStatusNotifierHostRegistered() const { return true; }
    [[nodiscard]] int protocolVersion() const { return 0; }
    [[nodiscard]] QStringList registeredStatusNotifierItems() const { return items_; }

    // Splits a line at its first space into a verb and the rest. answer and release work with no
    // item. Every other verb needs an item and prints "no item" without one. Item commands always
    // address the newest item, the last one in items_.
    void command(const QString& line) {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("answer")) {
            // std::exchange empties the list before replying, so each held registration is
            // answered once. Each one gets an empty success reply and is then taken under the
            // service name sent as the call's first argument.
            for (const QDBusMessage& registration : std::exchange(unanswered_, {})) {
                bus_.send(registration.createReply());
                take(registration.arguments().value(0).toString());
            }
        } else if (verb == QLatin1String("release")) {
            // Only the name is dropped. This watcher keeps running with its items, and a watcher
            // queued for the name receives it.
            say(bus_.unregisterService(QString::fromLatin1(watcherName)) ? QStringLiteral("released")
                                                                         : QStringLiteral("release failed"));
        } else if (items_.isEmpty()) {
            say(QStringLiteral("no item"));
        } else if (verb == QLatin1String("get")) {
            get(rest);
        } else if (verb == QLatin1String("layout")) {
            layout();
        } else if (verb == QLatin1String("click")) {
            click(rest);
        } else if (verb == QLatin1String("activate")) {
            // Activate is called synchronously with 0, 0, so the result line is printed only after
            // the item has answered.
            const QDBusMessage reply = bus_.call(itemCall(QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"), {0, 0}));
            say(reply.type() == QDBusMessage::ErrorMessage ? QStringLiteral("activate failed: ") + reply.errorMessage()
                                                           : QStringLiteral("activated"));
        } else {
            say(QStringLiteral("unknown command ") + verb);
        }
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        if (answer_ == Answer::refuse) {
            say(QStringLiteral("refused ") + service);
            // Through QDBusContext this error replaces the normal empty reply, so the caller
            // receives this error name.
            sendErrorReply(QStringLiteral("org.kde.StatusNotifierWatcher.Refused"),
                           QStringLiteral("This watcher takes no items."));
            return;
        }
        if (answer_ == Answer::none) {
            say(QStringLiteral("silent ") + service);
            // setDelayedReply stops Qt from replying when the slot returns. The kept message is
            // answered later by the answer command.
            setDelayedReply(true);
            unanswered_.append(message());
            return;
        }
        take(service);
    }
    // Host registrations are accepted and ignored, since the host property already reports one.
    void RegisterStatusNotifierHost(const QString&) {}

    // Every item or menu signal connected in take() lands here, and only its member name is
    // printed.
    void menuSignal(const QDBusMessage& message) { say(QStringLiteral("signal ") + message.member()); }

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    // Records the item, reports it and emits StatusNotifierItemRegistered, then subscribes to its
    // menu and icon signals. menuPath() reads the item's Menu property with a blocking call during
    // the registration. If that call fails, the signals are watched on /MenuBar.
    void take(const QString& service) {
        items_.append(service);
        say(QStringLiteral("item ") + service);
        emit StatusNotifierItemRegistered(service);
        for (const char* name : {"LayoutUpdated", "ItemsPropertiesUpdated"}) {
            bus_.connect(service, menuPath(), QStringLiteral("com.canonical.dbusmenu"), QString::fromLatin1(name), this,
                         SLOT(menuSignal(QDBusMessage)));
        }
        bus_.connect(service, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                     QStringLiteral("NewIcon"), this, SLOT(menuSignal(QDBusMessage)));
    }

    // Builds a call to the newest item, items_.last(). That requires items_ to be non-empty, which
    // command() checks before any item verb and take() ensures by appending first.
    QDBusMessage itemCall(const QString& interface, const QString& method, const QVariantList& arguments,
                          const QString& path = QStringLiteral("/StatusNotifierItem")) const {
        QDBusMessage call = QDBusMessage::createMethodCall(items_.last(), path, interface, method);
        call.setArguments(arguments);
        return call;
    }

    // Reads one StatusNotifierItem property through Properties.Get and unwraps the variant it
    // comes in. An error reply gives an invalid QVariant, which get prints as <error> and menuPath
    // treats as absent.
    QVariant property(const QString& name) const {
        const QDBusMessage reply = bus_.call(itemCall(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                                      {QStringLiteral("org.kde.StatusNotifierItem"), name}));
        if (reply.type() == QDBusMessage::ErrorMessage) {
            return {};
        }
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    QString menuPath() const {
        const QVariant path = property(QStringLiteral("Menu"));
        // Falls back to /MenuBar when the item gives no Menu property.
        return path.isValid() ? path.value<QDBusObjectPath>().path() : QStringLiteral("/MenuBar");
    }

    void get(const QString& name) {
        const QVariant value = property(name);
        say(name + QLatin1Char('=') + (value.isValid() ? describe(value) : QStringLiteral("<error>")));
    }

    // Asks for the whole layout from the root: id 0, depth -1 for all levels, and an empty
    // property list. On error it prints the failure and returns no rows, so layout then prints an
    // empty list.
    QList<Row> rows() const {
        const QDBusMessage reply = bus_.call(itemCall(QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"),
                                                      {0, -1, QStringList()}, menuPath()));
        if (reply.type() == QDBusMessage::ErrorMessage) {
            say(QStringLiteral("layout failed: ") + reply.errorMessage());
            return {};
        }
        return readRows(reply);
    }

    void layout() {
        QStringList texts;
        for (const Row& row : rows()) {
            texts.append(rowText(row));
        }
        say(QStringLiteral("layout ") + texts.join(QStringLiteral(" | ")));
    }

    // Compares the label as the menu sends it, before rowText undoes doubled underscores, and
    // clicks only the first matching row. The Event carries the row's id, "clicked", an integer 0
    // as data and timestamp 0.
    void click(const QString& label) {
        for (const Row& row : rows()) {
            if (row.properties.value(QStringLiteral("label")).toString() == label) {
                const QDBusMessage reply = bus_.call(itemCall(
                    QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
                    {row.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0U}, menuPath()));
                say(reply.type() == QDBusMessage::ErrorMessage ? QStringLiteral("click failed: ") + reply.errorMessage()
                                                               : QStringLiteral("clicked ") + label);
                return;
            }
        }
        say(QStringLiteral("no row ") + label);
    }

    QDBusConnection bus_;
    Answer answer_;
    // Service names in the order they were taken. The list never shrinks, so the newest item stays
    // last.
    QStringList items_;
    // Registrations held back in --silent mode until the answer command replies to them.
    QList<QDBusMessage> unanswered_;
};

// Takes the watcher's name at once, or, queued, once its owner lets it go.
bool takeName(QDBusConnection& bus, bool queue) {
    // Without --queue the name is requested outright, and failing to get it ends the program with
    // status 1.
    if (!queue) {
        return bus.registerService(QString::fromLatin1(watcherName));
    }
    QDBusConnectionInterface* busInterface = bus.interface();
    // serviceRegistered fires when this connection acquires a name. In queued mode that prints
    // "watching" once the current owner releases the name to this watcher.
    QObject::connect(busInterface, &QDBusConnectionInterface::serviceRegistered, [](const QString& name) {
        if (name == QLatin1String(watcherName)) {
            say(QStringLiteral("watching"));
        }
    });
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = busInterface->registerService(
        QString::fromLatin1(watcherName), QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
    // Any result but ServiceQueued counts as failure, including getting the name at once, because
    // this mode expects another watcher to hold it.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceQueued) {
        return false;
    }
    say(QStringLiteral("queued"));
    return true;
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Options are matched anywhere among the arguments, and --refuse takes priority over --silent
    // when both are given.
    const QStringList options = application.arguments().mid(1);
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto answer = options.contains(QStringLiteral("--refuse"))   ? NotifierWatcher::Answer::refuse
                        : options.contains(QStringLiteral("--silent")) ? NotifierWatcher::Answer::none
                                                                       : NotifierWatcher::Answer::take;
    NotifierWatcher watcher(bus, answer);
    const bool queue = options.contains(QStringLiteral("--queue"));
    // The object is exported before the name is taken, so calls sent to the name find it. If
    // either step fails, the program exits with status 1.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                QDBusConnection::ExportAllSignals) ||
        !takeName(bus, queue)) {
        std::fprintf(stderr, "orvanta-notifier-watcher: could not take the watcher's name\n");
        return 1;
    }
    // Standard input is read from the event loop as data arrives, so commands and D-Bus traffic
    // share the one thread.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of file or a read error stops the reading of stdin, but the program goes on serving
        // the bus.
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        // Runs every complete line in the buffer and keeps any trailing partial line for the next
        // read. Each line's bytes are read as UTF-8.
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            watcher.command(QString::fromStdString(pending.substr(0, end)));
            pending.erase(0, end + 1);
        }
    });
    // In queued mode "watching" is printed instead by the name signal, once the name has passed to
    // this watcher.
    if (!queue) {
        say(QStringLiteral("watching"));
    }
    return application.exec();
}

#include "notifier-watcher.moc"
