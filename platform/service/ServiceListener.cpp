/*
 * Listens on a Unix-domain socket and hands each accepted connection from a same-user peer to the
 * connection handler. resume() replaces an existing socket file at the path, then binds and
 * listens. It records the new file's device and inode, then starts acceptLoop as a detached
 * coroutine. cancel() clears listening_ and closes the acceptor, which ends the pending accept. It
 * also drops the handler and removes the file through heldAtExit_. The destructor calls cancel().
 */
#include "platform/service/ServiceListener.h"

#include <asio/experimental/as_tuple.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/BuildInfo.h"
#include "platform/Log.h"
#include "platform/service/PeerRequirement.h"
#include "platform/service/ServiceSocketPath.h"

namespace orvanta::platform {
namespace {

const Logger& logger() {
    static const Logger instance(build::bundleIdentifier, "ServiceListener");
    return instance;
}

constexpr auto tuple = asio::experimental::as_tuple(asio::use_awaitable);

}  // namespace

ServiceListener::ServiceListener(asio::any_io_executor executor, std::filesystem::path path)
    : acceptor_(std::move(executor)), path_(std::move(path)) {}

ServiceListener::~ServiceListener() {
    cancel();
}

std::shared_ptr<ServiceListener> ServiceListener::atPath(asio::any_io_executor executor, std::filesystem::path path) {
    // The constructor is private, so std::make_shared cannot reach it. The listener must be owned
    // by a shared_ptr for shared_from_this() in resume().
    return std::shared_ptr<ServiceListener>(new ServiceListener(std::move(executor), std::move(path)));
}

Expected<void, std::string> ServiceListener::resume() {
    // A second resume() while listening does nothing.
    if (listening_) {
        return {};
    }
    if (auto fits = checkSocketPathLength(path_); !fits) {
        return fits;
    }
    struct stat existing {};
    // lstat does not follow a symlink at the path. A file that is not a socket is refused rather
    // than deleted. A socket file is unlinked so bind does not fail with the address in use.
    if (::lstat(path_.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            return unexpected("The path " + path_.string() + " exists and is not a socket.");
        }
        ::unlink(path_.c_str());
    }
    asio::error_code error;
    const asio::local::stream_protocol::endpoint endpoint(path_.native());
    acceptor_.open(endpoint.protocol(), error);
    if (!error) {
        acceptor_.bind(endpoint, error);
    }
    if (!error) {
        acceptor_.listen(asio::socket_base::max_listen_connections, error);
    }
    struct stat made {};
    // lstat after bind reads the device and inode of the file this listener made, so only that
    // file is removed later.
    if (!error && ::lstat(path_.c_str(), &made) != 0) {
        error = asio::error_code(errno, asio::system_category());
    }
    if (error) {
        asio::error_code ignored;
        acceptor_.close(ignored);
        return unexpected("Cannot listen on " + path_.string() + ": " + error.message() + ".");
    }
    heldAtExit_ = FileHeldAtExit(path_, made.st_dev, made.st_ino);
    listening_ = true;
    auto self = shared_from_this();
    // Capturing self keeps the listener alive until the coroutine starts and takes its own
    // reference.
    asio::co_spawn(acceptor_.get_executor(), [self]() { return self->acceptLoop(); }, asio::detached);
    return {};
}

asio::awaitable<void> ServiceListener::acceptLoop() {
    auto self = shared_from_this();
    while (listening_) {
        auto [error, socket] = co_await acceptor_.async_accept(tuple);
        // After cancel() the accept completes with an error. Checking first returns quietly
        // instead of logging and pausing.
        if (!listening_) {
            co_return;
        }
        if (error) {
            // Out of descriptors and the like: try again shortly rather than spin.
            logger().error("Accepting a service connection failed: %{public}s", error.message());
            asio::steady_timer pause(acceptor_.get_executor(), std::chrono::milliseconds(100));
            co_await pause.async_wait(tuple);
            continue;
        }
        // The check runs before the handler sees the socket, so a peer running as another user
        // never gets a connection.
        if (!peerRunsAsThisUser(socket.native_handle())) {
            logger().error("Refused a service connection from another user");
            continue;  // the socket closes as it goes out of scope
        }
        if (connectionHandler_) {
            // Uses the limits set at this moment; changing them later affects only later
            // connections.
            connectionHandler_(ServiceConnection::accepted(std::move(socket), limits_));
        }
    }
}

void ServiceListener::cancel() {
    if (!listening_) {
        return;
    }
    listening_ = false;
    asio::error_code ignored;
    acceptor_.close(ignored);
    // Clearing the handler releases whatever it captured, even while accepted connections live on.
    connectionHandler_ = nullptr;
    heldAtExit_.remove();  // only if it is still ours
}

}  // namespace orvanta::platform
