#pragma once
// The source of the list_workflows tool: the workflows of one app, or of every
// app when `appID` is absent, with the apps whose workflows failed to load.

#include <asio/awaitable.hpp>

#include <optional>
#include <string>

#include "OrvantaMCPService/ServiceWorkflowList.h"
#include "OrvantaMCPService/ServiceClientError.h"
#include "platform/Expected.h"

namespace orvanta {

class WorkflowListProviding {
public:
    virtual ~WorkflowListProviding() = default;
    virtual asio::awaitable<Expected<ServiceWorkflowList, ServiceClientError>> workflows(
        std::optional<std::string> appID) = 0;
};

}  // namespace orvanta
