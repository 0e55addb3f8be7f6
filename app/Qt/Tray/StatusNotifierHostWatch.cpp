/*
 * Tracks whether a status-notifier host is registered by asking for the watcher's
 * IsStatusNotifierHostRegistered property. The constructor asks once with a blocking call. After
 * that, owner changes of the watcher's name and the watcher's host signals each trigger an
 * asynchronous ask(). settle() emits presenceChanged only when the answer differs from present_.
 */
#include "app/Qt/Tray/StatusNotifierHostWatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "app/Qt/Tray/StatusNotifierTypes.h"

namespace orvanta {

namespace {

// A watcher that hangs must not hold the tray up for D-Bus's default 25 s.
constexpr int answerTimeoutMs = 1000;

QDBusMessage hostQuestion() {
    QDBusMessage question = QDBusMessage::createMethodCall(
        QString::fromLatin1(notifier::watcherService), QString::fromLatin1(notifier::watcherPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << QString::fromLatin1(notifier::watcherInterface) << QStringLiteral("IsStatusNotifierHostRegistered");
    return question;
}

// A failed, timed-out or non-boolean reply counts as no host.
bool hostRegistered(const QDBusPendingReply<QDBusVariant>& reply) {
    return reply.isValid() && reply.value().variant().toBool();
}

}  // namespace

StatusNotifierHostWatch::StatusNotifierHostWatch(QDBusConnection bus)
    : bus_(std::move(bus)),
      watcherName_(QString::fromLatin1(notifier::watcherService), bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    connect(&watcherName_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                if (newOwner.isEmpty()) {
                    // The name has no owner: bumping question_ drops any answer still in flight,
                    // so a late reply cannot bring presence back.
                    ++question_;
                    settle(false);
                    return;
                }
                ask();
                // An empty old owner means the name was taken fresh; only a handover from one
                // owner to another is reported.
                if (!oldOwner.isEmpty()) {
                    emit ownerReplaced();
                }
            });
    // A watcher may take its name before its host registers, or outlive it.
    for (const char* change : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        bus_.connect(QString::fromLatin1(notifier::watcherService), QString::fromLatin1(notifier::watcherPath),
                     QString::fromLatin1(notifier::watcherInterface), QString::fromLatin1(change), this,
                     SLOT(ask()));
    }
    // Set directly, so no presenceChanged is emitted for the first answer.
    present_ = askNow();
}

bool StatusNotifierHostWatch::askNow() const {
    if (!bus_.isConnected()) {
        return false;
    }
    // Neither question_ nor present_ is touched, so a pending ask() still settles later.
    return hostRegistered(bus_.call(hostQuestion(), QDBus::Block, answerTimeoutMs));
}

void StatusNotifierHostWatch::ask() {
    if (!bus_.isConnected()) {
        return;
    }
    const unsigned question = ++question_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(hostQuestion(), answerTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher* finished) {
        // If asks 1 and 2 are both pending, the reply to 1 arrives with question_ already at 2 and
        // is dropped.
        if (question == question_) {
            settle(hostRegistered(*finished));
        }
        finished->deleteLater();
    });
}

void StatusNotifierHostWatch::settle(bool present) {
    if (present != present_) {
        present_ = present;
        emit presenceChanged(present);
    }
}

}  // namespace orvanta
