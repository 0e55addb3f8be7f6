/*
 * Puts ServiceHost's listener behind the companion link: listen() starts it on the loop and keeps
 * its handle, from which appClient() and the connection-count watch read. The count watch is a
 * coroutine on the loop, ended through a shared cancellation signal that
 * stopWatchingConnectionCounts() emits on that same loop.
 */
#include "app/ServiceHostLink.h"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>

#include "app/MCPServerRequestHandler.h"

namespace orvanta {

ServiceHostLink::ServiceHostLink(asio::any_io_executor loop, ServiceHostOptions options)
    : loop_(std::move(loop)), options_(std::move(options)) {}

Expected<void, std::string> ServiceHostLink::listen(std::shared_ptr<MCPServerRequestHandler> handler) {
    auto listening = ServiceHost::listen(loop_, std::move(handler),
                                         ServiceConstants::peerCodeSigningRequirement, options_);
    if (!listening) {
        return unexpected(listening.error().message);
    }
    handle_ = std::move(listening).value();
    return {};
}

std::shared_ptr<AppServiceClient> ServiceHostLink::appClient() const {
    // Null until listen() has succeeded.
    return handle_ ? handle_->appClient() : nullptr;
}

void ServiceHostLink::watchConnectionCounts(std::function<void(std::int64_t)> onCount) {
    // The coroutine captures its own copy of the handle, so the listener stays alive for as long
    // as the watch runs.
    auto watch = [handle = handle_, onCount = std::move(onCount)]() -> asio::awaitable<void> {
        auto counts = handle->connectionCounts();
        while (const auto count = co_await counts.next()) {
            onCount(*count);
        }
    };
    asio::co_spawn(loop_, std::move(watch), asio::bind_cancellation_slot(stopCounts_->slot(), asio::detached));
}

void ServiceHostLink::stopWatchingConnectionCounts() {
    // The emit is posted so it runs on the loop, where the coroutine's slot is used; capturing the
    // signal's shared pointer keeps it alive until the posted call runs.
    asio::post(loop_, [signal = stopCounts_] { signal->emit(asio::cancellation_type::all); });
}

}  // namespace orvanta
