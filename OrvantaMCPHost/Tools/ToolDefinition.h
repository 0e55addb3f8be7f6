#pragma once
// Builders for the MCP tool definitions and their JSON schemas. Descriptions
// are left out when empty; no schema carries a title.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "OrvantaMCPService/Records/RawValue.h"

namespace orvanta::schema {

// {"type": type} plus "description" when given.
[[nodiscard]] nlohmann::json typed(std::string_view type, std::string_view description = {});
// A string with "format" "date-time".
[[nodiscard]] nlohmann::json dateTime(std::string_view description = {});
// An integer with "minimum" 1.
[[nodiscard]] nlohmann::json positiveInteger(std::string_view description);
// A string limited to `values`, in that order.
[[nodiscard]] nlohmann::json stringEnum(const std::vector<std::string>& values, std::string_view description = {});
// An array of `items`.
[[nodiscard]] nlohmann::json array(nlohmann::json items, std::string_view description = {});
// An object; "required" only when `required` is not empty.
[[nodiscard]] nlohmann::json object(nlohmann::json properties, const std::vector<std::string>& required = {},
                                    std::string_view description = {});
// A tool's input: an object that advises against unknown keys.
[[nodiscard]] nlohmann::json input(nlohmann::json properties, const std::vector<std::string>& required = {});

// The raw values of every case of E, in declaration order.
template <RawValueEnum E>
[[nodiscard]] std::vector<std::string> rawValues() {
    std::vector<std::string> values;
    for (E value : allCases<E>()) {
        values.emplace_back(rawValue(value));
    }
    return values;
}

}  // namespace orvanta::schema

namespace orvanta {

// An MCP tool definition: name, title, description, both schemas, and the
// annotations every tool here shares (read-only, idempotent, open world).
[[nodiscard]] nlohmann::json toolDefinition(std::string_view name, std::string_view title,
                                            std::string_view description, nlohmann::json inputSchema,
                                            nlohmann::json outputSchema);

}  // namespace orvanta
