/*
 * Gives the endpoint controller its server factory: each call makes a new HTTP server on the loop,
 * configured by endpointConfiguration, whose sessions use a tool registry made for that client.
 */
#include "app/DefaultServerFactory.h"

#include "OrvantaMCPHost/MCPHTTPServer/SessionServerFactory.h"
#include "OrvantaMCPHost/Tools/MCPToolRegistry.h"
#include "OrvantaMCPService/Link/AppServiceClient.h"
#include "app/EndpointConfiguration.h"

namespace orvanta {

MCPEndpointController::ServerFactory defaultServerFactory(asio::any_io_executor loop) {
    return [loop](const std::shared_ptr<AppServiceClient>& client, std::optional<int> port) {
        return MCPHTTPServer::make(loop, endpointConfiguration(port),
                                   sessionServerFactory(MCPToolRegistry::make(client), loop));
    };
}

}  // namespace orvanta
