#pragma once
// The report writer shared by the five reports: sorted keys, compact form,
// "/" unescaped, UTF-8 written as it is, whole numbers without a fraction.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "OrvantaMCPHost/Tools/ToolFailure.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/ServiceError.h"
#include "platform/Expected.h"

namespace orvanta {

// The JSON value as the report writer emits it: a floating-point number that
// is whole and below 2^53 in magnitude becomes an integer, so 675.0 is
// written 675. Fails with the description text of the failure when a number
// is not finite, which JSON can't express.
[[nodiscard]] Expected<nlohmann::json, std::string> reportJSONValue(const nlohmann::json& report);

// The report's JSON text. Fails with ServiceError::message carrying the
// description text of an encoding failure, or `notTextSentence` when a text
// in the report is not well-formed UTF-8.
[[nodiscard]] Expected<std::string, ServiceError> reportJSONText(nlohmann::json report,
                                                                 std::string_view notTextSentence);

// The success result of a report's text, which is also its structured
// content; a failure to write it becomes ToolFailure::report.
[[nodiscard]] Expected<ToolResult, ToolFailure> reportToolResult(Expected<std::string, ServiceError> reportText);

}  // namespace orvanta
