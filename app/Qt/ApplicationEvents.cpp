#include "app/Qt/ApplicationEvents.h"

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
      runningCopies_(announceRunningCopy()) {}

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

}  // namespace orvanta
