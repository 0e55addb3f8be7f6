/*
 * Builds the companion side's transport. It first checks the code-signing requirement, then wraps
 * the optional handler into a dispatcher that answers ping itself. It adapts the argument-less
 * onDrop to the peer's onEnd and starts a peer on a connection to the named service.
 */
#include "OrvantaMCPService/Link/MachConnectionTransport.h"

#include "platform/service/PeerRequirement.h"

namespace orvanta {
namespace {

// Answers one decoded request from the server application: ping itself,
// everything else through the companion's handler.
struct AppRequestDispatcher {
    std::shared_ptr<AppRequestHandling> handler;

    // Ping is answered with OK here, so the handler never sees it.
    asio::awaitable<Expected<AppAnswer, ServiceError>> dispatch(AppRequest request) const {
        if (request.is<AppRequest::Ping>()) {
            co_return AppResponse::ok();
        }
        co_return co_await handler->handle(std::move(request));
    }
};

}  // namespace

Expected<std::shared_ptr<MachConnectionTransport>, ServiceRemoteError> MachConnectionTransport::make(
    asio::any_io_executor executor, Options options) {
    // The requirement is checked before any connection exists; on failure nothing is made.
    if (auto checked = platform::checkPeerRequirement(options.requirement); !checked) {
        return unexpected(ServiceRemoteError{checked.error()});
    }
    decltype(CompanionSidePeer::Options::dispatch) dispatch;
    // With no handler the dispatch stays empty, and the peer then ignores incoming requests.
    if (options.handler) {
        dispatch = std::bind_front(&AppRequestDispatcher::dispatch, AppRequestDispatcher{std::move(options.handler)});
    }
    // The peer reports why the connection ended, but onDrop takes no argument, so the reason is
    // discarded here.
    auto dropped = [onDrop = std::move(options.onDrop)](platform::ServiceConnectionError) {
        if (onDrop) {
            onDrop();
        }
    };
    auto connection = platform::ServiceConnection::toService(std::move(executor), options.serviceName);
    auto peer = CompanionSidePeer::start(connection, {.label = "MCP server",
                                                      .clock = options.clock ? options.clock : platform::continuousClock(),
                                                      .dispatch = std::move(dispatch),
                                                      .beforeDispatch = nullptr,
                                                      .onEnd = std::move(dropped)});
    return std::make_shared<MachConnectionTransport>(std::move(peer));
}

}  // namespace orvanta
