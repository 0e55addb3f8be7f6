#pragma once
// Whether a status-notifier tray is on the session bus: the watcher's name
// has an owner and the watcher says a host (the panel that draws the items)
// is registered with it. Followed for the whole session, so a panel that
// starts after the application, or restarts, is noticed as it comes.
// Main thread.

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

namespace orvanta {

class StatusNotifierHostWatch final : public QObject {
    Q_OBJECT

public:
    // Asks once, waiting for the answer, then follows the bus.
    explicit StatusNotifierHostWatch(QDBusConnection bus);

    // As last heard.
    [[nodiscard]] bool present() const { return present_; }

    // Asks the bus now and waits for the answer (a short while at most).
    [[nodiscard]] bool askNow() const;

signals:
    void presenceChanged(bool present);
    // The watcher's name passed from one owner straight to another: the new
    // watcher knows nothing of the items registered with the one before.
    void ownerReplaced();

private slots:
    void ask();

private:
    void settle(bool present);

    QDBusConnection bus_;
    QDBusServiceWatcher watcherName_;
    bool present_ = false;
    // An answer to an older question is dropped: the bus has moved on.
    unsigned question_ = 0;
};

}  // namespace orvanta
