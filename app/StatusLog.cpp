#include "app/StatusLog.h"

#include "platform/BuildInfo.h"
#include "platform/Log.h"

namespace orvanta {

namespace {

const platform::Logger& logger() {
    static const platform::Logger instance(platform::build::serverBundleIdentifier, "OrvantaMCPServerApp");
    return instance;
}

}  // namespace

StatusLog::StatusLog(MCPServerStatusModel& model) : model_(model) {
    write();
    observer_ = model_.addObserver([this](MCPServerStatusModel::Property property) {
        if (property != MCPServerStatusModel::Property::activeConnections) {
            write();
        }
    });
}

StatusLog::~StatusLog() {
    model_.removeObserver(observer_);
}

// A bind writes the endpoint and the failure one after the other: the text
// is written only once it differs from the last one written.
void StatusLog::write() {
    if (!model_.endpoint() && !model_.endpointFailure()) {
        return;  // starting
    }
    std::string text = model_.statusText();
    if (text == written_) {
        return;
    }
    if (model_.endpoint()) {
        logger().info("%{public}s", text);
    } else {
        logger().error("%{public}s", text);
    }
    written_ = std::move(text);
}

}  // namespace orvanta
