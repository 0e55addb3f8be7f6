/*
 * Implements connection_status. definition() builds the tool's schema once. call() reads the
 * verify argument, asks the provider for the status with it, and turns the report into a result.
 * Bad arguments and provider errors each come back as a failure result of their own kind.
 */
#include "OrvantaMCPHost/Tools/ConnectionStatusTool.h"

#include "OrvantaMCPHost/Tools/ConnectionStatusReport.h"
#include "OrvantaMCPHost/Tools/ToolArgumentReaders.h"
#include "OrvantaMCPHost/Tools/ToolDefinition.h"
#include "OrvantaMCPHost/Tools/ToolFailure.h"

namespace orvanta {
namespace {

// Parameters by value: the frame owns what it uses, so the call may outlive the tool.
asio::awaitable<ToolResult> answer(std::shared_ptr<ConnectionStatusProviding> provider, nlohmann::json arguments) {
    auto verify = boolArgument("verify", arguments);
    // Arguments are checked before the provider is asked, so a bad verify costs no round trip.
    if (!verify) {
        co_return ToolFailure::arguments(std::move(verify).error()).result();
    }
    auto status = co_await provider->connectionStatus(*verify);
    if (!status) {
        // A provider error is reported as a client failure, distinct from the argument failure
        // above.
        co_return ToolFailure::client(std::move(status).error()).result();
    }
    co_return resultOrFailure(ConnectionStatusReport::make(*status).toolResult());
}

}  // namespace

const nlohmann::json& ConnectionStatusTool::definition() {
    // A function-local static: built on the first call, shared by every later one and returned by
    // reference.
    static const nlohmann::json definition = [] {
        using namespace schema;
        nlohmann::json input = schema::input({
            {"verify", typed("boolean",
                             "Also asks App Store Connect whether the stored key is still accepted, which costs a "
                             "network round trip. Reports only what Orvanta has stored when omitted.")},
        });
        return toolDefinition(name, "Connection Status",
                              "Reports whether Orvanta is signed in to App Store Connect. Call this first: it "
                              "answers whether the other Orvanta tools can be used, and says what the user has to "
                              "do when they can't. Reports a signed-out or locked app as a successful result rather "
                              "than an error, so it is safe to call before anything else. Requires Orvanta to be "
                              "running.",
                              std::move(input), ConnectionStatusReport::outputSchema());
    }();
    return definition;
}

asio::awaitable<ToolResult> ConnectionStatusTool::call(nlohmann::json arguments) const {
    // call is not itself a coroutine; it only starts answer, whose copy of provider_ keeps the
    // provider alive for the whole call.
    return answer(provider_, std::move(arguments));
}

}  // namespace orvanta
