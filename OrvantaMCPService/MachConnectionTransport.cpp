/*
 * Builds the companion side's transport. The peer requirement is checked first; then the optional
 * handler becomes the peer's dispatch function and onDrop becomes its end callback. A
 * CompanionSidePeer is started on a connection to the named service and wrapped in the transport.
 * Incoming ping requests are answered without the handler, and every other request goes through
 * it. A handler failure is sent back as a failure response, and the reply always goes to the
 * message that carried the request.
 */
#include "OrvantaMCPService/MachConnectionTransport.h"

#include "platform/service/PeerRequirement.h"

namespace orvanta {
namespace {

// Answers one decoded request from the server application: ping itself,
// everything else through the companion's handler; then replies to the
// message that carried it.
struct AppRequestDispatcher {
    std::shared_ptr<AppRequestHandling> handler;

    asio::awaitable<AppResponse> respond(AppRequest request) const {
        // Ping never reaches the handler, so it is answered ok even when the handler could not
        // answer anything.
        if (request.is<AppRequest::Ping>()) {
            co_return AppResponse::ok();
        }
        auto response = co_await handler->handle(std::move(request));
        // A handler failure becomes a failure response rather than no reply, so the server's wait
        // ends now instead of at its time-out.
        if (!response) {
            co_return AppResponse::failure(std::move(response).error());
        }
        co_return std::move(*response);
    }

    asio::awaitable<void> dispatch(AppRequest request, platform::ServiceMessage replyingTo) const {
        const auto response = co_await respond(std::move(request));
        replyTo(replyingTo, response);
    }
};

}  // namespace

Expected<std::shared_ptr<MachConnectionTransport>, ServiceRemoteError> MachConnectionTransport::make(
    asio::any_io_executor executor, Options options) {
    // An unenforceable requirement fails make before any connection is created.
    if (auto checked = platform::checkPeerRequirement(options.requirement); !checked) {
        return unexpected(ServiceRemoteError{checked.error()});
    }
    // Left empty without a handler, which makes the peer leave the server's requests unanswered
    // until their senders time out.
    std::function<asio::awaitable<void>(AppRequest, platform::ServiceMessage)> dispatch;
    if (options.handler) {
        dispatch = [dispatcher = AppRequestDispatcher{std::move(options.handler)}](AppRequest request,
                                                                                   platform::ServiceMessage message) {
            return dispatcher.dispatch(std::move(request), std::move(message));
        };
    }
    // Every end reason, closing and cancelling included, reaches onDrop; the error itself is
    // discarded.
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
