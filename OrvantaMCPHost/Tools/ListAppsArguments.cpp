/*
 * Reads the list_apps arguments from a JSON object into a ListAppsArguments, returning the first
 * reader's error unchanged, so later arguments are never examined.
 */
#include "OrvantaMCPHost/Tools/ListAppsArguments.h"

namespace orvanta {

ArgumentResult<ListAppsArguments> ListAppsArguments::read(const nlohmann::json& arguments) {
    auto limit = positiveIntegerArgument("limit", arguments);
    if (!limit) {
        return unexpected(std::move(limit).error());
    }
    auto nameContains = stringArgument("nameContains", arguments);
    if (!nameContains) {
        return unexpected(std::move(nameContains).error());
    }
    return ListAppsArguments{*limit, std::move(*nameContains)};
}

}  // namespace orvanta
