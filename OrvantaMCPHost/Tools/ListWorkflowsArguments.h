#pragma once
// The arguments of one list_workflows call, read in the order appID, limit,
// nameContains.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "OrvantaMCPHost/Tools/ToolArgumentReaders.h"

namespace orvanta {

struct ListWorkflowsArguments {
    std::optional<std::string> appID;
    std::optional<std::int64_t> limit;
    std::optional<std::string> nameContains;

    // Stops at the first argument that fails.
    [[nodiscard]] static ArgumentResult<ListWorkflowsArguments> read(const nlohmann::json& arguments);

    friend bool operator==(const ListWorkflowsArguments&, const ListWorkflowsArguments&) = default;
};

}  // namespace orvanta
