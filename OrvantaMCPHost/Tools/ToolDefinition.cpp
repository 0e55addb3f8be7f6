/*
 * Builds JSON Schema fragments and MCP tool definitions as nlohmann::json values. Each schema
 * builder makes a small object with its type and any constraint, then passes it through describe,
 * which adds a description only when one is given. object adds the required names only when there
 * are any, and input wraps object to refuse extra properties. toolDefinition puts an input and an
 * output schema together with the tool's name, title, description and a fixed set of annotations.
 */
#include "OrvantaMCPHost/Tools/ToolDefinition.h"

namespace orvanta::schema {
namespace {

// Edits schema in place and returns that same object, so each builder can return the result
// directly; typed("string", "") stays {"type":"string"}.
nlohmann::json& describe(nlohmann::json& schema, std::string_view description) {
    if (!description.empty()) {
        schema["description"] = description;
    }
    return schema;
}

}  // namespace

nlohmann::json typed(std::string_view type, std::string_view description) {
    nlohmann::json schema = {{"type", type}};
    return describe(schema, description);
}

nlohmann::json dateTime(std::string_view description) {
    nlohmann::json schema = {{"type", "string"}, {"format", "date-time"}};
    return describe(schema, description);
}

nlohmann::json positiveInteger(std::string_view description) {
    nlohmann::json schema = {{"type", "integer"}, {"minimum", 1}};
    return describe(schema, description);
}

nlohmann::json stringEnum(const std::vector<std::string>& values, std::string_view description) {
    nlohmann::json schema = {{"type", "string"}, {"enum", values}};
    return describe(schema, description);
}

nlohmann::json array(nlohmann::json items, std::string_view description) {
    nlohmann::json schema = {{"type", "array"}, {"items", std::move(items)}};
    return describe(schema, description);
}

nlohmann::json object(nlohmann::json properties, const std::vector<std::string>& required,
                      std::string_view description) {
    nlohmann::json schema = {{"type", "object"}, {"properties", std::move(properties)}};
    if (!required.empty()) {
        schema["required"] = required;
    }
    return describe(schema, description);
}

nlohmann::json input(nlohmann::json properties, const std::vector<std::string>& required) {
    nlohmann::json schema = object(std::move(properties), required);
    // Under JSON Schema, false means any key not named in properties makes the input fail to
    // match.
    schema["additionalProperties"] = false;
    return schema;
}

}  // namespace orvanta::schema

namespace orvanta {

// The title is written twice, at the top level and inside the annotations; the four hints are the
// same for every tool.
nlohmann::json toolDefinition(std::string_view name, std::string_view title, std::string_view description,
                              nlohmann::json inputSchema, nlohmann::json outputSchema) {
    return {
        {"name", name},
        {"title", title},
        {"description", description},
        {"inputSchema", std::move(inputSchema)},
        {"outputSchema", std::move(outputSchema)},
        {"annotations",
         {
             {"title", title},
             {"readOnlyHint", true},
             {"destructiveHint", false},
             {"idempotentHint", true},
             {"openWorldHint", true},
         }},
    };
}

}  // namespace orvanta
