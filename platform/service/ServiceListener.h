#pragma once
// The listening end of a local service: a Unix-domain socket that accepts
// connections from processes of this user.
//
// Runs on its executor like ServiceConnection. The newest listener wins: a
// socket file already at the path (a stale one, or a live older copy's) is
// replaced; the file is removed when the listener ends only if it is still
// the one this listener made (same device and inode), also when the process
// ends by exit() before the listener could (ExitCleanup.h). A peer that runs as
// another user is closed at once and never handed on.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/local/stream_protocol.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/ExitCleanup.h"
#include "platform/Expected.h"
#include "platform/service/ServiceConnection.h"

namespace orvanta::platform {

using ServiceConnectionHandler = std::function<void(std::shared_ptr<ServiceConnection>)>;

class ServiceListener : public std::enable_shared_from_this<ServiceListener> {
public:
    // A listener for the socket at `path`; nothing is bound before resume().
    [[nodiscard]] static std::shared_ptr<ServiceListener> atPath(asio::any_io_executor executor,
                                                                 std::filesystem::path path);
    ~ServiceListener();
    ServiceListener(const ServiceListener&) = delete;
    ServiceListener& operator=(const ServiceListener&) = delete;

    // The bounds of the connections accepted from now on.
    void setConnectionLimits(ServiceConnectionLimits limits) { limits_ = limits; }
    // Called with each accepted connection, not yet resumed.
    void setConnectionHandler(ServiceConnectionHandler handler) { connectionHandler_ = std::move(handler); }
    // Binds (replacing a socket file at the path) and starts accepting. Fails
    // with a sentence when the path cannot be bound.
    [[nodiscard]] Expected<void, std::string> resume();
    // Stops accepting and removes the socket file if it is still ours.
    // Connections accepted before live on.
    void cancel();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    ServiceListener(asio::any_io_executor executor, std::filesystem::path path);
    asio::awaitable<void> acceptLoop();

    asio::local::stream_protocol::acceptor acceptor_;
    std::filesystem::path path_;
    ServiceConnectionHandler connectionHandler_;
    ServiceConnectionLimits limits_;
    bool listening_ = false;
    FileHeldAtExit heldAtExit_;  // the socket file, removed even if the process ends abruptly
};

}  // namespace orvanta::platform
