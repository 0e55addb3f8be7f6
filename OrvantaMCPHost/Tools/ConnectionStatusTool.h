#pragma once
// connection_status: whether the companion application can answer the other
// tools at all. A signed-out or locked companion is a successful report with
// a next step, not a failure.

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <string_view>

#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/Link/ToolProviding.h"

namespace orvanta {

class ConnectionStatusTool {
public:
    static constexpr std::string_view name = "connection_status";

    explicit ConnectionStatusTool(std::shared_ptr<ConnectionStatusProviding> provider)
        : provider_(std::move(provider)) {}

    [[nodiscard]] static const nlohmann::json& definition();
    // Never fails: every failure comes back as a failure result.
    [[nodiscard]] asio::awaitable<ToolResult> call(nlohmann::json arguments) const;

private:
    std::shared_ptr<ConnectionStatusProviding> provider_;
};

}  // namespace orvanta
