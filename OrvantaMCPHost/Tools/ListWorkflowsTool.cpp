/*
 * Answers list_workflows. call hands the held provider and the arguments to a free coroutine that
 * reads the arguments, asks the provider for one app's workflows or every app's, and builds a
 * report from the list and the read arguments. Each step that can fail ends the coroutine with its
 * own kind of failure result, so the awaited value is always a ToolResult. The definition JSON is
 * built once, on first use, and shared by every caller.
 */
#include "OrvantaMCPHost/Tools/ListWorkflowsTool.h"

#include "OrvantaMCPHost/Tools/ListWorkflowsReport.h"
#include "OrvantaMCPHost/Tools/ToolDefinition.h"
#include "OrvantaMCPHost/Tools/ToolFailure.h"

namespace orvanta {
namespace {

// Parameters by value: the frame owns what it uses, so the call may outlive the tool.
asio::awaitable<ToolResult> answer(std::shared_ptr<WorkflowListProviding> provider, nlohmann::json arguments) {
    auto read = ListWorkflowsTool::Arguments::read(arguments);
    if (!read) {
        // A bad argument ends the call here, before the provider is asked, so malformed input
        // costs no remote work.
        co_return ToolFailure::arguments(std::move(read).error()).result();
    }
    auto list = co_await provider->workflows(read->appID);
    if (!list) {
        co_return ToolFailure::client(std::move(list).error()).result();
    }
    // The report gets the read arguments as well as the list; a report that cannot be written
    // still comes back as a result through resultOrFailure.
    co_return resultOrFailure(ListWorkflowsReport::make(*list, *read).toolResult());
}

}  // namespace

const nlohmann::json& ListWorkflowsTool::definition() {
    // This is a function-local static set by an immediately invoked lambda, so it is built once in
    // a thread-safe way and every later call returns the same reference.
    static const nlohmann::json definition = [] {
        using namespace schema;
        nlohmann::json input = schema::input({
            {"appID", typed("string",
                            "Reports only this app's workflows. Takes an id from list_apps. Reports every app's "
                            "workflows when omitted.")},
            {"limit", positiveInteger("The most workflows to report. Reports all of them when omitted.")},
            {"nameContains", typed("string", "Reports only workflows whose name contains this, ignoring case.")},
        });
        return toolDefinition(
            name, "List Workflows",
            "Lists the Xcode Cloud workflows Orvanta knows about. Each workflow carries the identifier other Orvanta "
            "tools take, its name, the app that owns it, whether it is enabled, and the Xcode and macOS versions it "
            "builds with. Pass appID — an identifier from list_apps — to report one app's workflows; omit it to "
            "report every app's, which asks App Store Connect once per app. Apps that could not answer are named in "
            "failures rather than silently left out. Requires Orvanta to be running and signed in to App Store "
            "Connect.",
            std::move(input), ListWorkflowsReport::outputSchema());
    }();
    return definition;
}

asio::awaitable<ToolResult> ListWorkflowsTool::call(nlohmann::json arguments) const {
    return answer(provider_, std::move(arguments));
}

}  // namespace orvanta
