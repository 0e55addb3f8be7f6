#include "OrvantaMCPService/MachConnectionTransport.h"

#include <optional>

#include "OrvantaMCPService/AppRequestDispatcher.h"
#include "OrvantaMCPService/ServiceReplying.h"

namespace orvanta {
namespace {

// The connection's event handler: holds the drop callback, the dispatcher
// and the route to the waiting requests, never the transport.
struct IncomingEvents {
    std::function<void()> onDrop;
    std::optional<AppRequestDispatcher> dispatcher;
    asio::any_io_executor executor;
    RequestSender<ServiceResponse>::Route replies;
    const platform::ServiceConnection* connection;

    void operator()(const platform::ServiceEvent& event) const {
        if (const auto* error = std::get_if<platform::ServiceConnectionError>(&event)) {
            replies.connectionEnded(connection, *error);
            if (onDrop) {
                onDrop();
            }
            return;
        }
        const auto& message = std::get<platform::ServiceMessage>(event);
        if (message.replyTo() != 0) {
            replies.replyArrived(connection, message);
            return;
        }
        if (!dispatcher) {
            return;  // a transport without handler answers nothing, not even ping
        }
        serve<AppRequest, AppResponse>(message, executor, *dispatcher,
                                       [](const AppRequest&, const platform::ServiceMessage&) {});
    }
};

}  // namespace

MachConnectionTransport::MachConnectionTransport(asio::any_io_executor executor,
                                                 std::shared_ptr<platform::ServiceConnection> connection,
                                                 std::shared_ptr<platform::Clock> clock)
    : connection_(std::move(connection)), requests_(std::move(executor), "MCP server", std::move(clock)) {}

Expected<std::shared_ptr<MachConnectionTransport>, ServiceRemoteError> MachConnectionTransport::make(
    asio::any_io_executor executor, Options options) {
    auto connection = platform::ServiceConnection::toService(executor, options.serviceName);
    if (const int status = connection->setPeerRequirement(options.requirement); status != 0) {
        connection->cancel();
        return unexpected(ServiceRemoteError{"Failed to set the peer code-signing requirement (status " +
                                             std::to_string(status) + ")"});
    }
    std::optional<AppRequestDispatcher> dispatcher;
    if (options.handler) {
        dispatcher = AppRequestDispatcher{std::move(options.handler)};
    }
    auto clock = options.clock ? std::move(options.clock) : platform::continuousClock();
    std::shared_ptr<MachConnectionTransport> transport(new MachConnectionTransport(executor, connection, std::move(clock)));
    connection->setEventHandler(IncomingEvents{std::move(options.onDrop), std::move(dispatcher), executor,
                                               transport->requests_.route(), connection.get()});
    connection->resume();
    return transport;
}

MachConnectionTransport::~MachConnectionTransport() {
    connection_->cancel();
}

asio::awaitable<Expected<ServiceResponse, ServiceClientError>> MachConnectionTransport::send(ServiceRequest request) {
    co_return co_await requests_.send(connection_, request);
}

void MachConnectionTransport::close(const std::string& reason) {
    connection_->cancel();
    requests_.failAll(ServiceClientError::transport(ServiceRemoteError{reason}));
}

}  // namespace orvanta
