/*
 * Sends the HTTP server's reports to one logger made on first use: connection failures and passed
 * deadlines are logged each time, while accept failures are rate-limited per HTTPServerLog object,
 * suppressed within a minute of the last report and counted.
 */
#include "platform/http/HTTPServerLog.h"

#include <string>

#include "platform/BuildInfo.h"
#include "platform/Log.h"

namespace orvanta::platform::http {

namespace {

constexpr auto acceptFailureInterval = std::chrono::minutes(1);

const Logger& logger() {
    static const Logger instance(std::string(build::bundleIdentifier) + ".MCPServer", "HTTPServer");
    return instance;
}

}  // namespace

void HTTPServerLog::acceptFailed(std::error_code error) {
    const auto now = std::chrono::steady_clock::now();
    // A failure 30 seconds after a report only raises the count; the very first one always logs.
    if (loggedOnce_ && now - lastLogged_ < acceptFailureInterval) {
        ++unlogged_;
        return;
    }
    logger().error("Accepting a connection failed: %{public}s (%lld more since the last report)", error.message(),
                   static_cast<long long>(unlogged_));
    loggedOnce_ = true;
    lastLogged_ = now;
    // Reset after each report, so the next report counts only the failures that came after this
    // one.
    unlogged_ = 0;
}

void HTTPServerLog::connectionFailed(std::string_view where, const std::exception_ptr& failure) {
    logger().error("A connection was dropped: %{public}s threw %{public}s", where, describeException(failure));
}

void HTTPServerLog::deadlinePassed(std::string_view which) {
    logger().debug("A connection was closed: its %{public}s deadline passed", which);
}

}  // namespace orvanta::platform::http
