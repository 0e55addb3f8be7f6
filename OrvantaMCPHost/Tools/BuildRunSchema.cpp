/*
 * Builds the JSON output schema of one build run with the ToolDefinition helpers, and lets a
 * caller add properties or replace existing ones.
 */
#include "OrvantaMCPHost/Tools/BuildRunSchema.h"

#include "OrvantaMCPHost/Tools/ToolDefinition.h"
#include "OrvantaMCPService/ServiceBuildRun.h"

namespace orvanta::schema {

nlohmann::json buildRunSchema(const nlohmann::json& extraProperties) {
    // These names and descriptions are what clients read. status and startReason list the raw
    // values of ServiceBuildRun's enums, so they follow those types.
    nlohmann::json properties = {
        {"id", typed("string", "The identifier other Orvanta tools take for this run, as \"appID/workflowID/runID\".")},
        {"runID", typed("string", "The build run's own identifier, without its owners.")},
        {"number", typed("integer", "The build number. Absent for a run Apple hasn't numbered yet.")},
        {"appID", typed("string", "The id list_apps reports for the app that owns this.")},
        {"appName", typed("string")},
        {"workflowID", typed("string", "The id list_workflows reports for the workflow that owns this.")},
        {"workflowName", typed("string")},
        {"status", stringEnum(rawValues<ServiceBuildRun::Status>(),
                              "Absent for a just-created run the account reported no state for.")},
        {"startReason", stringEnum(rawValues<ServiceBuildRun::StartReason>(), "What triggered the run.")},
        {"branch", typed("string", "The branch or tag the run built.")},
        {"startedDate", dateTime()},
        {"finishedDate", dateTime()},
        {"durationSeconds", typed("number", "How long the run took. Absent until it has both started and finished.")},
        {"commitSHA", typed("string")},
        {"commitMessage", typed("string")},
        {"pullRequestID", typed("string", "Present when a pull request triggered the run.")},
        {"isComplete", typed("boolean", "Whether the run has stopped moving, in either direction.")},
    };
    // update overwrites same-named keys at the top level, so an extra property can replace a base
    // one; for example, a caller passing its own "status" replaces the enum.
    properties.update(extraProperties);
    // This second list is fixed: properties added through extraProperties never join it.
    return object(std::move(properties), {"id", "runID", "appID", "appName", "workflowID", "workflowName", "isComplete"});
}

}  // namespace orvanta::schema
