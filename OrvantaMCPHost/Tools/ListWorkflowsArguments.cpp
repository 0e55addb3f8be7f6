/*
 * Reads the list_workflows arguments from a JSON object, returning the first reader's error
 * unchanged; an error in appID therefore hides any in limit or nameContains.
 */
#include "OrvantaMCPHost/Tools/ListWorkflowsArguments.h"

namespace orvanta {

ArgumentResult<ListWorkflowsArguments> ListWorkflowsArguments::read(const nlohmann::json& arguments) {
    auto appID = stringArgument("appID", arguments);
    if (!appID) {
        return unexpected(std::move(appID).error());
    }
    auto limit = positiveIntegerArgument("limit", arguments);
    if (!limit) {
        return unexpected(std::move(limit).error());
    }
    auto nameContains = stringArgument("nameContains", arguments);
    if (!nameContains) {
        return unexpected(std::move(nameContains).error());
    }
    // Absent arguments stay nullopt in the result.
    return ListWorkflowsArguments{std::move(*appID), *limit, std::move(*nameContains)};
}

}  // namespace orvanta
