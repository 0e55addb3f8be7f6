#pragma once
// The forms every report offers, each a visitor of the report's description:
// its output schema, its text, its tool result, and the report
// read back. A report's header holds its description; its .cpp ends with
// ORVANTA_REPORT_FORMS(Report), which defines the members the header declares.

#include "OrvantaMCPHost/Tools/OutputSchema.h"
#include "OrvantaMCPHost/Tools/ReportJSON.h"

#define ORVANTA_REPORT_FORMS(R)                                                                                    \
    nlohmann::json R::outputSchema() { return schema::outputSchema<R>(); }                                         \
    Expected<R, std::string> R::fromJSON(const nlohmann::json& json) { return reportFromJSON<R>(json); }           \
    Expected<std::string, ServiceError> R::jsonText() const { return reportJSONText(*this, notTextSentence); }     \
    Expected<ToolResult, ToolFailure> R::toolResult() const { return reportToolResult(*this, notTextSentence); }
