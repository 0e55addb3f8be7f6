#include "app/Qt/ApplicationEvents.h"

#include <QSystemTrayIcon>

#include "OrvantaMCPService/Records/ServiceConstants.h"
#include "platform/BuildInfo.h"
#include "platform/InfoDictionary.h"
#include "platform/Log.h"
#include "platform/UserRuntimeFolder.h"

namespace orvanta {

namespace {

namespace fs = std::filesystem;

const platform::Logger& logger() {
    static const platform::Logger instance(std::string(platform::build::serverBundleIdentifier), "ApplicationEvents");
    return instance;
}

// Where versions that took the companion's identifier as their own kept
// their locks: in the runtime folder as it is found now, and in their own
// /tmp fallback, named after that identifier.
std::vector<fs::path> earlierLockFolders(const fs::path& runtimeFolder) {
    const std::string earlierName = ServiceConstants::appBundleIdentifier;
    return {runtimeFolder / (earlierName + ".running"),
            platform::fallbackRuntimeFolder(earlierName) / (earlierName + ".running")};
}

std::optional<platform::RunningCopies> announceRunningCopy() {
    const auto identifier = platform::mainBundleString("CFBundleIdentifier").value_or("orvanta-mcp-server");
    // The socket's fallback name: locks and socket share one folder.
    auto folder = platform::RunningCopies::folderFor(identifier, ServiceConstants::machServiceName);
    if (!folder) {
        logger().error("Could not look for other running copies: %{public}s", folder.error());
        return std::nullopt;
    }
    auto copies = platform::RunningCopies::announce(*folder, earlierLockFolders(folder->parent_path()));
    if (!copies) {
        logger().error("Could not look for other running copies: %{public}s", copies.error());
        return std::nullopt;
    }
    return std::move(copies).value();
}

}  // namespace

ApplicationEvents::ApplicationEvents()
    : terminationSignals_([this](int signal) { emit terminationRequested(signal); }),
      runningCopies_(announceRunningCopy()) {
    connect(&trayPoll_, &QTimer::timeout, this, &ApplicationEvents::checkTray);
}

std::vector<platform::RunningCopy> ApplicationEvents::otherCopies() const {
    return runningCopies_ ? runningCopies_->others() : std::vector<platform::RunningCopy>{};
}

void ApplicationEvents::recordEndpoint(const std::optional<std::string>& url) {
    if (!runningCopies_) {
        return;
    }
    if (const auto recorded = runningCopies_->recordEndpoint(url); !recorded) {
        logger().error("Could not tell other copies where the endpoint listens: %{public}s", recorded.error());
    }
}

void ApplicationEvents::watchTray(std::chrono::milliseconds interval) {
    notifierHosts_ = std::make_unique<StatusNotifierHostWatch>(QDBusConnection::sessionBus());
    connect(notifierHosts_.get(), &StatusNotifierHostWatch::presenceChanged, this, &ApplicationEvents::checkTray);
    trayPoll_.start(interval);
    checkTray();
}

TrayRoad ApplicationEvents::trayRoad() const {
    return road_;
}

void ApplicationEvents::checkTray() {
    const bool notifierTray = notifierHosts_->present();
    const bool available = notifierTray || xembedTrayAvailable();
    const TrayRoad road = notifierTray                   ? TrayRoad::statusNotifier
                          : qtTrayOnXEmbed_.value_or(false) ? TrayRoad::xembed
                                                          : TrayRoad::none;
    if (road != road_) {
        road_ = road;
        emit trayRoadChanged(road);
    }
    if (available != trayAvailable_) {
        trayAvailable_ = available;
        emit trayAvailabilityChanged(available);
    }
}

// Qt 6.4 decides once, at its first look, whether QSystemTrayIcon docks by
// XEmbed or becomes a status-notifier item of Qt's own: the item if a
// status-notifier tray is on the bus at that moment. Qt's item would stand
// beside ours, so Qt is let look only while no such tray is there, and the
// answer is checked once more after Qt has looked: a tray that came just
// then leaves Qt's choice unknown, and QSystemTrayIcon is never used.
bool ApplicationEvents::xembedTrayAvailable() {
    if (qtTrayOnXEmbed_) {
        return *qtTrayOnXEmbed_ && QSystemTrayIcon::isSystemTrayAvailable();
    }
    if (notifierHosts_->askNow()) {
        return false;
    }
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    qtTrayOnXEmbed_ = !notifierHosts_->askNow();
    if (!*qtTrayOnXEmbed_) {
        logger().info("A status-notifier tray appeared as Qt looked for a tray: only the status-notifier item is used.");
    }
    return *qtTrayOnXEmbed_ && available;
}

}  // namespace orvanta
