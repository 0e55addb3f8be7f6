/*
 * Reads the list_runs arguments, including dateRange, which turns text into a
 * ServiceBuildRunDateRange case. Each reader's error is returned unchanged, so the first bad
 * argument in reading order decides the failure.
 */
#include "OrvantaMCPHost/Tools/ListRunsArguments.h"

namespace orvanta {

ArgumentResult<ServiceBuildRunDateRange> dateRangeArgument(const nlohmann::json& arguments) {
    auto text = stringArgument("dateRange", arguments);
    if (!text) {
        return unexpected(std::move(text).error());
    }
    // An absent dateRange, as stringArgument reports it, takes today, the same default the
    // list_runs schema advertises.
    if (!text->has_value()) {
        return ServiceBuildRunDateRange::today;
    }
    if (auto range = caseFromRawValue<ServiceBuildRunDateRange>(**text)) {
        return *range;
    }
    std::string sentence = "dateRange must be one of ";
    // The separator is empty before the first case and ", " after it, so two cases a and b yield
    // "dateRange must be one of a, b."
    const char* separator = "";
    for (ServiceBuildRunDateRange range : allCases<ServiceBuildRunDateRange>()) {
        sentence += separator;
        sentence += rawValue(range);
        separator = ", ";
    }
    return unexpected(ToolArgumentError{sentence + "."});
}

ArgumentResult<ListRunsArguments> ListRunsArguments::read(const nlohmann::json& arguments) {
    auto appID = stringArgument("appID", arguments);
    if (!appID) {
        return unexpected(std::move(appID).error());
    }
    auto workflowID = stringArgument("workflowID", arguments);
    if (!workflowID) {
        return unexpected(std::move(workflowID).error());
    }
    auto limit = positiveIntegerArgument("limit", arguments);
    if (!limit) {
        return unexpected(std::move(limit).error());
    }
    auto dateRange = dateRangeArgument(arguments);
    if (!dateRange) {
        return unexpected(std::move(dateRange).error());
    }
    return ListRunsArguments{std::move(*appID), std::move(*workflowID), *limit, *dateRange};
}

}  // namespace orvanta
