#pragma once
// list_workflows: the workflows of one app or of every app, optionally
// narrowed by part of the name and cut to a number of entries. Apps whose
// workflows failed to load come back in the report, not as a failure.

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <string_view>

#include "OrvantaMCPHost/Tools/ListWorkflowsArguments.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/Link/ToolProviding.h"

namespace orvanta {

class ListWorkflowsTool {
public:
    using Arguments = ListWorkflowsArguments;
    static constexpr std::string_view name = "list_workflows";

    explicit ListWorkflowsTool(std::shared_ptr<WorkflowListProviding> provider) : provider_(std::move(provider)) {}

    [[nodiscard]] static const nlohmann::json& definition();
    // Never fails: every failure comes back as a failure result.
    [[nodiscard]] asio::awaitable<ToolResult> call(nlohmann::json arguments) const;

private:
    std::shared_ptr<WorkflowListProviding> provider_;
};

}  // namespace orvanta
