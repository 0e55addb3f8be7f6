#pragma once
// list_runs: build runs newest first, for every app and workflow or narrowed
// to one of each, within a date range, cut to a number of entries. The
// companion narrows; counting and cutting happen here.

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <string_view>

#include "OrvantaMCPHost/Tools/ListRunsArguments.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/Link/ToolProviding.h"

namespace orvanta {

class ListRunsTool {
public:
    using Arguments = ListRunsArguments;
    static constexpr std::string_view name = "list_runs";

    explicit ListRunsTool(std::shared_ptr<BuildRunListProviding> provider) : provider_(std::move(provider)) {}

    [[nodiscard]] static const nlohmann::json& definition();
    // Never fails: every failure comes back as a failure result.
    [[nodiscard]] asio::awaitable<ToolResult> call(nlohmann::json arguments) const;

private:
    std::shared_ptr<BuildRunListProviding> provider_;
};

}  // namespace orvanta
