#pragma once
// A small JSON-schema checker for the keywords the tools' schemas use: type,
// properties, required, items, enum, minimum, additionalProperties and
// format date-time, which is what an MCP client checks structured content
// against. A keyword it does not know is itself reported, so a schema can't
// slip past unchecked.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orvanta::testing {

// Every way `value` breaks `schema`, each with its path; empty when it fits.
// `declaredOnly` also reports object members the schema does not declare,
// which catches a report key spelled differently from its schema.
[[nodiscard]] std::vector<std::string> schemaViolations(const nlohmann::json& schema, const nlohmann::json& value,
                                                        bool declaredOnly = false);

// RFC 3339 date-time.
[[nodiscard]] bool isDateTime(const std::string& text);

}  // namespace orvanta::testing
