#pragma once
// The arguments of one list_runs call, read in the order appID, workflowID,
// limit, dateRange (the schema lists dateRange first; the reading order
// decides which sentence wins when several arguments are wrong).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "OrvantaMCPHost/Tools/ToolArgumentReaders.h"
#include "OrvantaMCPService/Records/ServiceBuildRunDateRange.h"

namespace orvanta {

// `dateRange` as the case whose raw value equals the trimmed text exactly;
// today when absent. Fails with "dateRange must be one of today, lastWeek,
// lastMonth, lastThreeMonths, lastYear." for other text.
[[nodiscard]] ArgumentResult<ServiceBuildRunDateRange> dateRangeArgument(const nlohmann::json& arguments);

struct ListRunsArguments {
    std::optional<std::string> appID;
    std::optional<std::string> workflowID;
    std::optional<std::int64_t> limit;
    ServiceBuildRunDateRange dateRange = ServiceBuildRunDateRange::today;

    // Stops at the first argument that fails.
    [[nodiscard]] static ArgumentResult<ListRunsArguments> read(const nlohmann::json& arguments);

    friend bool operator==(const ListRunsArguments&, const ListRunsArguments&) = default;
};

}  // namespace orvanta
