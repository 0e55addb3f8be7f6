#pragma once
// The one place the HTTP server reports what it caught: each failure is
// logged once, where it was caught, and a flood of the same accept failure
// (out of descriptors under a burst) is logged at most once a minute with
// the count of those left unlogged.

#include <chrono>
#include <cstdint>
#include <exception>
#include <string_view>
#include <system_error>

namespace orvanta::platform::http {

class HTTPServerLog {
public:
    // A failure of accept() that is not the peer's doing (EMFILE, ENFILE,
    // ENOBUFS, ENOMEM): at error level, rate-limited.
    void acceptFailed(std::error_code error);
    // A connection dropped because the code serving it threw: at error level.
    static void connectionFailed(std::string_view where, const std::exception_ptr& failure);
    // A connection closed for a read deadline: at debug level.
    static void deadlinePassed(std::string_view which);

private:
    std::chrono::steady_clock::time_point lastLogged_{};
    std::uint64_t unlogged_ = 0;
    bool loggedOnce_ = false;
};

}  // namespace orvanta::platform::http
