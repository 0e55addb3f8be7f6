#pragma once
// The server factory of the running application: every bind builds a fresh
// endpoint whose five tools all ask the one companion client.

#include <asio/any_io_executor.hpp>

#include "app/MCPEndpointController.h"

namespace orvanta {

[[nodiscard]] MCPEndpointController::ServerFactory defaultServerFactory(asio::any_io_executor loop);

}  // namespace orvanta
