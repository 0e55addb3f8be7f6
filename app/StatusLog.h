#pragma once
// The status row of the menu, written to the log while no menu can show it
// (no window system, no tray host): where the endpoint listens, or why it
// does not. Written once when made and again at each change while it lives;
// "Starting…" is no news and the connection count no status, so neither is
// written. Main thread, like the model.

#include <string>

#include "app/MCPServerStatusModel.h"

namespace orvanta {

class StatusLog {
public:
    explicit StatusLog(MCPServerStatusModel& model);
    ~StatusLog();
    StatusLog(const StatusLog&) = delete;
    StatusLog& operator=(const StatusLog&) = delete;

private:
    void write();

    MCPServerStatusModel& model_;
    std::string written_;
    int observer_ = -1;
};

}  // namespace orvanta
