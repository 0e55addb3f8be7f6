/*
 * Defines the list_apps tool: a schema built once, and a call that reads the arguments, awaits the
 * provider's whole app list and turns it into a report. Argument and provider errors return early
 * as failure results, so every path ends in a ToolResult.
 */
#include "OrvantaMCPHost/Tools/ListAppsTool.h"

#include "OrvantaMCPHost/Tools/ListAppsReport.h"
#include "OrvantaMCPHost/Tools/ToolDefinition.h"
#include "OrvantaMCPHost/Tools/ToolFailure.h"

namespace orvanta {
namespace {

// Parameters by value: the frame owns what it uses, so the call may outlive the tool.
asio::awaitable<ToolResult> answer(std::shared_ptr<AppListProviding> provider, nlohmann::json arguments) {
    auto read = ListAppsTool::Arguments::read(arguments);
    if (!read) {
        co_return ToolFailure::arguments(std::move(read).error()).result();
    }
    auto apps = co_await provider->apps();
    if (!apps) {
        co_return ToolFailure::client(std::move(apps).error()).result();
    }
    co_return resultOrFailure(ListAppsReport::make(*apps, *read).toolResult());
}

}  // namespace

const nlohmann::json& ListAppsTool::definition() {
    // A function-local static: the lambda runs once, on the first call, and every later call
    // returns the same object.
    static const nlohmann::json definition = [] {
        using namespace schema;
        nlohmann::json input = schema::input({
            {"limit", positiveInteger("The most apps to report. Reports all of them when omitted.")},
            {"nameContains", typed("string", "Reports only apps whose name contains this, ignoring case.")},
        });
        return toolDefinition(name, "List Apps",
                              "Lists the Xcode Cloud apps Orvanta knows about. Each app carries the identifier "
                              "other Orvanta tools take, its display name, its bundle identifier, and when it last "
                              "built. Requires Orvanta to be running and signed in to App Store Connect.",
                              std::move(input), ListAppsReport::outputSchema());
    }();
    return definition;
}

asio::awaitable<ToolResult> ListAppsTool::call(nlohmann::json arguments) const {
    // call is not itself a coroutine, and answer's frame holds its own shared pointer, so the
    // returned awaitable never refers to this.
    return answer(provider_, std::move(arguments));
}

}  // namespace orvanta
