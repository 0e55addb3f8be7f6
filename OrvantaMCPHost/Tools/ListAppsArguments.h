#pragma once
// The arguments of one list_apps call, read in the order limit, nameContains.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "OrvantaMCPHost/Tools/ToolArgumentReaders.h"

namespace orvanta {

struct ListAppsArguments {
    std::optional<std::int64_t> limit;
    std::optional<std::string> nameContains;

    // Stops at the first argument that fails.
    [[nodiscard]] static ArgumentResult<ListAppsArguments> read(const nlohmann::json& arguments);

    friend bool operator==(const ListAppsArguments&, const ListAppsArguments&) = default;
};

}  // namespace orvanta
