/*
 * Checks the connection-status tool, which asks the provider for the companion app's status,
 * optionally with a verify flag, and writes the reply as JSON text with sorted keys plus
 * structured content. Tables drive the cases. Each reply shape maps to one exact text, including a
 * nextStep sentence chosen from the session and verification state. Each verify argument either
 * reaches the provider as a boolean or is refused before any request. Provider errors and text
 * that is not valid UTF-8 become failure results.
 */
#include <gtest/gtest.h>

#include "OrvantaMCPHost/Tools/ConnectionStatusTool.h"
#include "SampleRecords.h"
#include "ToolTestSupport.h"

namespace orvanta {
namespace {

using nlohmann::json;
using Session = ServiceConnectionStatus::Session;
using Verification = ServiceConnectionStatus::Verification;
using testing::FakeProviders;
using testing::runToCompletion;

class ConnectionStatusToolTest : public ::testing::Test {
protected:
    // Runs the tool's awaitable to completion before returning, so each case sees the provider's
    // canned reply.
    ToolResult call(json arguments) { return runToCompletion(tool.call(std::move(arguments))); }

    // Shared with the tool, so setting a reply or reading the request log here affects the tool's
    // next call.
    std::shared_ptr<FakeProviders> provider = std::make_shared<FakeProviders>();
    ConnectionStatusTool tool{provider};
};

TEST_F(ConnectionStatusToolTest, ReportsTheSessionWithTheNextStepItCalls) {
    struct Case {
        const char* label;
        ServiceConnectionStatus status;
        const char* text;
    };
    const ServiceConnectionStatus::Credentials credentials{true, false};
    // Credentials and verificationMessage appear only when present. nextStep appears for rejected
    // or failed verification and for a session that is not ready.
    const Case cases[] = {
        {"ready without probe", {Session::ready, credentials, Verification::notRequested, std::nullopt},
         R"({"credentials":{"isBiometricProtected":true,"isCredentialSyncEnabled":false},"session":"ready",)"
         R"("verification":"notRequested"})"},
        {"ready and accepted", {Session::ready, std::nullopt, Verification::accepted, std::nullopt},
         R"({"session":"ready","verification":"accepted"})"},
        {"ready and skipped", {Session::ready, std::nullopt, Verification::skipped, std::nullopt},
         R"({"session":"ready","verification":"skipped"})"},
        {"ready but rejected", {Session::ready, credentials, Verification::rejected, "Key revoked."},
         R"({"credentials":{"isBiometricProtected":true,"isCredentialSyncEnabled":false},)"
         R"("nextStep":"The stored App Store Connect API key was rejected. Open Orvanta and reconnect a valid key.",)"
         R"("session":"ready","verification":"rejected","verificationMessage":"Key revoked."})"},
        {"ready but probe failed", {Session::ready, std::nullopt, Verification::failed, "Offline."},
         R"({"nextStep":"App Store Connect couldn't be reached, so the stored key wasn't checked.",)"
         R"("session":"ready","verification":"failed","verificationMessage":"Offline."})"},
        {"signed out and skipped", {Session::signedOut, std::nullopt, Verification::skipped, std::nullopt},
         R"({"nextStep":"Open Orvanta and connect an App Store Connect API key.","session":"signedOut",)"
         R"("verification":"skipped"})"},
        {"locked with a failed probe", {Session::locked, credentials, Verification::failed, std::nullopt},
         R"({"credentials":{"isBiometricProtected":true,"isCredentialSyncEnabled":false},)"
         R"("nextStep":"Open Orvanta and unlock it to continue.","session":"locked","verification":"failed"})"},
    };
    // In the locked case the session's sentence wins over the failed probe's: it gets the unlock
    // step, not the unreachable one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The fixture's provider is reused, so each case replaces the previous reply.
        provider->connectionStatusReply = c.status;
        ToolResult result = call(json::object());
        EXPECT_FALSE(result.isError);
        EXPECT_EQ(result.text, c.text);
        EXPECT_TRUE(result.isStructured);
    }
}

TEST_F(ConnectionStatusToolTest, ReadsVerifyAsABooleanDefaultingToFalse) {
    struct Case {
        const char* label;
        json arguments;
        std::optional<bool> askedWith;  // nothing: refused before asking
    };
    // Absent and null both mean false. The key match is case-sensitive, so "Verify" is ignored
    // rather than refused. Only a real boolean passes; a string or a number fails before the
    // provider is asked.
    const Case cases[] = {
        {"no arguments", json::object(), false},
        {"null", {{"verify", nullptr}}, false},
        {"true", {{"verify", true}}, true},
        {"other letter case is ignored", {{"Verify", true}}, false},
        {"text", {{"verify", "true"}}, std::nullopt},
        {"number", {{"verify", 1}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared for each case so the log shows only this call's verify value.
        provider->connectionStatusRequests.clear();
        ToolResult result = call(c.arguments);
        if (c.askedWith) {
            EXPECT_FALSE(result.isError);
            EXPECT_EQ(provider->connectionStatusRequests, std::vector<bool>{*c.askedWith});
        } else {
            EXPECT_EQ(result, ToolResult::failure("verify must be true or false."));
            EXPECT_TRUE(provider->connectionStatusRequests.empty());
        }
    }
}

TEST_F(ConnectionStatusToolTest, AnUnreachableCompanionIsAFailureResult) {
    // An unreachable companion surfaces as a failure that prefixes the error's own text with
    // "Orvanta isn't reachable: ".
    provider->connectionStatusReply = unexpected(testing::appUnavailable());
    EXPECT_EQ(call(json::object()), ToolResult::failure("Orvanta isn't reachable: Orvanta isn't running"));
}

TEST_F(ConnectionStatusToolTest, AMessageThatIsNotUTF8FailsWithTheReportsSentence) {
    // A lone 0xFF byte is never valid UTF-8, so encoding the message fails and the tool reports
    // its fixed sentence instead of the text.
    provider->connectionStatusReply =
        ServiceConnectionStatus{Session::ready, std::nullopt, Verification::rejected, "bad \xFF byte"};
    EXPECT_EQ(call(json::object()), ToolResult::failure("The connection status could not be encoded as text."));
}

}  // namespace
}  // namespace orvanta
