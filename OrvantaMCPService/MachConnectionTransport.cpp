#include "OrvantaMCPService/MachConnectionTransport.h"

#include "OrvantaMCPService/AppRequestDispatcher.h"
#include "platform/service/PeerRequirement.h"

namespace orvanta {

Expected<std::shared_ptr<MachConnectionTransport>, ServiceRemoteError> MachConnectionTransport::make(
    asio::any_io_executor executor, Options options) {
    if (auto checked = platform::checkPeerRequirement(options.requirement); !checked) {
        return unexpected(ServiceRemoteError{checked.error()});
    }
    std::function<asio::awaitable<void>(AppRequest, platform::ServiceMessage)> dispatch;
    if (options.handler) {
        dispatch = [dispatcher = AppRequestDispatcher{std::move(options.handler)}](AppRequest request,
                                                                                   platform::ServiceMessage message) {
            return dispatcher.dispatch(std::move(request), std::move(message));
        };
    }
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
