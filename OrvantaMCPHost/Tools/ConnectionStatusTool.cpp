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
    if (!verify) {
        co_return ToolFailure::arguments(std::move(verify).error()).result();
    }
    auto status = co_await provider->connectionStatus(*verify);
    if (!status) {
        co_return ToolFailure::client(std::move(status).error()).result();
    }
    co_return resultOrFailure(ConnectionStatusReport::make(*status).toolResult());
}

}  // namespace

const nlohmann::json& ConnectionStatusTool::definition() {
    static const nlohmann::json definition = [] {
        using namespace schema;
        nlohmann::json input = schema::input({
            {"verify", typed("boolean",
                             "Also asks App Store Connect whether the stored key is still accepted, which costs a "
                             "network round trip. Reports only what Orvanta has stored when omitted.")},
        });
        nlohmann::json credentials = object(
            {
                {"isBiometricProtected", typed("boolean")},
                {"isCredentialSyncEnabled", typed("boolean")},
            },
            {"isBiometricProtected", "isCredentialSyncEnabled"},
            "How the stored key is protected. Absent when no key is stored.");
        nlohmann::json output = object(
            {
                {"session", stringEnum(rawValues<ServiceConnectionStatus::Session>(),
                                       "ready when the other tools can be used, signedOut when no key is stored, "
                                       "locked when one is stored behind a biometric prompt Orvanta hasn't "
                                       "answered.")},
                {"credentials", std::move(credentials)},
                {"verification",
                 stringEnum(rawValues<ServiceConnectionStatus::Verification>(),
                            "The outcome of the verify probe. notRequested when verify was omitted, skipped when "
                            "there was no usable session to probe with, accepted when App Store Connect took the "
                            "key, rejected when it refused it, failed when the probe itself couldn't complete.")},
                {"verificationMessage", typed("string", "Why verification was rejected or failed. Absent otherwise.")},
                {"nextStep", typed("string",
                                   "What the user has to do before the other tools will answer. Absent when nothing "
                                   "blocks them.")},
            },
            {"session", "verification"});
        return toolDefinition(name, "Connection Status",
                              "Reports whether Orvanta is signed in to App Store Connect. Call this first: it "
                              "answers whether the other Orvanta tools can be used, and says what the user has to "
                              "do when they can't. Reports a signed-out or locked app as a successful result rather "
                              "than an error, so it is safe to call before anything else. Requires Orvanta to be "
                              "running.",
                              std::move(input), std::move(output));
    }();
    return definition;
}

asio::awaitable<ToolResult> ConnectionStatusTool::call(nlohmann::json arguments) const {
    return answer(provider_, std::move(arguments));
}

}  // namespace orvanta
