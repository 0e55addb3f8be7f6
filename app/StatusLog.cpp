#include "app/StatusLog.h"

#include "app/ShellLog.h"

namespace orvanta {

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
        shellLog().info("%{public}s", text);
    } else {
        shellLog().error("%{public}s", text);
    }
    written_ = std::move(text);
}

}  // namespace orvanta
