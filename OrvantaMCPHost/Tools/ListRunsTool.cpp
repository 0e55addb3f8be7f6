/*
 * Defines the list_runs tool: an input schema and description built once, and a call that reads
 * the arguments, hands appID, workflowID and dateRange to the provider and builds the report from
 * what it returns. limit never reaches the provider; it is applied only when the report is made.
 * Errors from reading or fetching come back as failure results.
 */
#include "OrvantaMCPHost/Tools/ListRunsTool.h"

#include <string>

#include "OrvantaMCPHost/Tools/ListRunsReport.h"
#include "OrvantaMCPHost/Tools/ToolDefinition.h"
#include "OrvantaMCPHost/Tools/ToolFailure.h"

namespace orvanta {
namespace {

// Ends without a full stop; definition supplies it when joining this text to descriptionClosing.
constexpr std::string_view descriptionOpening =
    "Lists the Xcode Cloud build runs Orvanta knows about, newest first. Each run carries the app and workflow "
    "that own it, its build number, its status, the branch it built, its timings and its head commit. Pass appID "
    "— an identifier from list_apps — and/or workflowID — one from list_workflows — to narrow the list. dateRange "
    "bounds how far back to look and defaults to today";
// Starts with a space, so the joined text reads "defaults to today. Workflows that could not
// answer...".
constexpr std::string_view descriptionClosing =
    " Workflows that could not answer are named in failures rather than silently left out. Requires Orvanta to be "
    "running and signed in to App Store Connect.";

// Parameters by value: the frame owns what it uses, so the call may outlive the tool.
asio::awaitable<ToolResult> answer(std::shared_ptr<BuildRunListProviding> provider, nlohmann::json arguments) {
    auto read = ListRunsTool::Arguments::read(arguments);
    if (!read) {
        co_return ToolFailure::arguments(std::move(read).error()).result();
    }
    // The optionals go through as read, so an omitted appID or workflowID reaches the provider
    // absent.
    auto list = co_await provider->runs(read->appID, read->workflowID, read->dateRange);
    if (!list) {
        co_return ToolFailure::client(std::move(list).error()).result();
    }
    co_return resultOrFailure(ListRunsReport::make(*list, *read).toolResult());
}

}  // namespace

const nlohmann::json& ListRunsTool::definition() {
    static const nlohmann::json definition = [] {
        using namespace schema;
        nlohmann::json input = schema::input({
            {"appID", typed("string",
                            "Reports only this app's runs. Takes an id from list_apps. Reports every app's runs "
                            "when omitted.")},
            {"workflowID", typed("string",
                                 "Reports only this workflow's runs. Takes an id from list_workflows. Reports every "
                                 "workflow's runs when omitted.")},
            {"dateRange", [] {
                 nlohmann::json range = stringEnum(rawValues<ServiceBuildRunDateRange>(),
                                                   "How far back to look. Defaults to today.");
                 // Must stay equal to the fallback in dateRangeArgument, which also chooses today
                 // when dateRange is absent.
                 range["default"] = rawValue(ServiceBuildRunDateRange::today);
                 return range;
             }()},
            {"limit", positiveInteger("The most runs to report. Reports every run the app returned when omitted, "
                                      "which is itself capped so one call can't gather a whole account's history.")},
        });
        std::string description = std::string(descriptionOpening) + "." + std::string(descriptionClosing);
        return toolDefinition(name, "List Build Runs", description, std::move(input), ListRunsReport::outputSchema());
    }();
    return definition;
}

asio::awaitable<ToolResult> ListRunsTool::call(nlohmann::json arguments) const {
    // Copies provider_ into the coroutine frame, so the tool may be destroyed while the call is
    // still running.
    return answer(provider_, std::move(arguments));
}

}  // namespace orvanta
