#pragma once
// list_apps: the apps the companion application knows, optionally narrowed by
// part of the name and cut to a number of entries. Filtering, counting and
// cutting happen here; the companion always sends its whole list.

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <string_view>

#include "OrvantaMCPHost/Tools/ListAppsArguments.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/Link/ToolProviding.h"

namespace orvanta {

class ListAppsTool {
public:
    using Arguments = ListAppsArguments;
    static constexpr std::string_view name = "list_apps";

    explicit ListAppsTool(std::shared_ptr<AppListProviding> provider) : provider_(std::move(provider)) {}

    [[nodiscard]] static const nlohmann::json& definition();
    // Never fails: every failure comes back as a failure result.
    [[nodiscard]] asio::awaitable<ToolResult> call(nlohmann::json arguments) const;

private:
    std::shared_ptr<AppListProviding> provider_;
};

}  // namespace orvanta
