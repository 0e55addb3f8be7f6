#pragma once
// The companion side's channel to the server application.

#include <asio/awaitable.hpp>

#include <string>

#include "OrvantaMCPService/Records/ServiceClientError.h"
#include "OrvantaMCPService/Records/ServiceRequest.h"
#include "OrvantaMCPService/Records/ServiceResponse.h"
#include "platform/Expected.h"

namespace orvanta {

class ServiceTransport {
public:
    virtual ~ServiceTransport() = default;

    virtual asio::awaitable<Expected<ServiceResponse, ServiceClientError>> send(ServiceRequest request) = 0;
    // Ends the connection; every request still waiting fails with `reason`.
    virtual void close(const std::string& reason) = 0;
};

}  // namespace orvanta
