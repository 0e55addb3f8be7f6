#pragma once
// The source of the connection_status tool. `verify` asks the companion
// application to probe the build service with its stored key as well.

#include <asio/awaitable.hpp>

#include "OrvantaMCPService/ServiceConnectionStatus.h"
#include "OrvantaMCPService/ServiceClientError.h"
#include "platform/Expected.h"

namespace orvanta {

class ConnectionStatusProviding {
public:
    virtual ~ConnectionStatusProviding() = default;
    virtual asio::awaitable<Expected<ServiceConnectionStatus, ServiceClientError>> connectionStatus(bool verify) = 0;
};

}  // namespace orvanta
