#pragma once
// run_details: one build run in full, named by its app, workflow and run
// identifiers, all three required. The companion finds the run or fails.

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <string_view>

#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/Link/ToolProviding.h"

namespace orvanta {

class RunDetailsTool {
public:
    static constexpr std::string_view name = "run_details";

    explicit RunDetailsTool(std::shared_ptr<BuildRunDetailsProviding> provider) : provider_(std::move(provider)) {}

    [[nodiscard]] static const nlohmann::json& definition();
    // Never fails: every failure comes back as a failure result.
    [[nodiscard]] asio::awaitable<ToolResult> call(nlohmann::json arguments) const;

private:
    std::shared_ptr<BuildRunDetailsProviding> provider_;
};

}  // namespace orvanta
