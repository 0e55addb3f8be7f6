#pragma once
// The source of the list_apps tool: every app the companion application knows, in its order.

#include <asio/awaitable.hpp>

#include <vector>

#include "OrvantaMCPService/ServiceApp.h"
#include "OrvantaMCPService/ServiceClientError.h"
#include "platform/Expected.h"

namespace orvanta {

class AppListProviding {
public:
    virtual ~AppListProviding() = default;
    virtual asio::awaitable<Expected<std::vector<ServiceApp>, ServiceClientError>> apps() = 0;
};

}  // namespace orvanta
