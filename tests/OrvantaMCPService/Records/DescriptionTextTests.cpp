// How messages and errors are written inside sentences.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/OrvantaMCPService/CompanionTestSupport.h"

namespace orvanta {
namespace {

// Each case pairs a descriptionText result with its exact expected text. Enum cases print by name
// and absent optionals as nil. Strings are quoted with escapes, and nested records print with a
// module-qualified type name and labelled fields.
TEST(DescriptionText, MessagesAndErrors) {
    struct Case {
        std::string description;
        std::string expected;
    };
    // Only some fields of this run are set. In the expected text, unset strings show as empty
    // quotes, unset optionals as nil, and the status as its raw value SUCCEEDED.
    ServiceBuildRun run;
    run.id = "A/W/R";
    run.runID = "R";
    run.number = 7;
    run.status = ServiceBuildRun::Status::succeeded;
    run.durationSeconds = 1.5;
    run.isComplete = true;
    // setHTTPPort(-1) shows the port is printed as given, with no range check. In the message
    // case, quotes and backslashes are escaped with a backslash while the slash is left alone. The
    // half second in the apps date is dropped from the printed time.
    const std::vector<Case> cases = {
        {ServiceResponse::ok().descriptionText(), "ok"},
        {ServiceRequest::ping().descriptionText(), "ping"},
        {ServiceRequest::setHTTPPort(9000).descriptionText(), "setHTTPPort(port: 9000)"},
        {ServiceRequest::setHTTPPort(-1).descriptionText(), "setHTTPPort(port: -1)"},
        {ServiceResponse::httpEndpoint(8723, false).descriptionText(), "httpEndpoint(port: 8723, didFallBack: false)"},
        {ServiceResponse::echo("hi").descriptionText(), R"(echo(message: "hi"))"},
        {ServiceResponse::failure(ServiceError::locked()).descriptionText(), "failure(locked)"},
        {ServiceError::unsupportedRequest("ping").descriptionText(), R"(unsupportedRequest("ping"))"},
        {ServiceError::message(R"(say "hi" \ ok/)").descriptionText(), R"(message("say \"hi\" \\ ok/"))"},
        {ServiceError::signedOut().descriptionText(), "signedOut"},
        {AppRequest::apps().descriptionText(), "apps"},
        {AppRequest::workflows("123").descriptionText(), R"(workflows(appID: "123"))"},
        {AppRequest::runs("123", std::nullopt, ServiceBuildRunDateRange::lastWeek).descriptionText(),
         R"(runs(appID: "123", workflowID: nil, dateRange: lastWeek))"},
        {AppRequest::connectionStatus(true).descriptionText(), "connectionStatus(verify: true)"},
        {AppResponse::runs({}).descriptionText(), "runs(OrvantaMCPService.ServiceBuildRunList(runs: [], failures: []))"},
        {AppResponse::apps({{"1", "Demo", "demo", std::nullopt, Date{757382400.5}}}).descriptionText(),
         R"(apps([OrvantaMCPService.ServiceApp(id: "1", name: "Demo", bundleID: "demo", iconTemplateURL: nil, latestBuildDate: 2025-01-01 00:00:00 +0000)]))"},
        {AppResponse::runs({{run}, {}}).descriptionText(),
         R"(runs(OrvantaMCPService.ServiceBuildRunList(runs: [OrvantaMCPService.ServiceBuildRun(id: "A/W/R", runID: "R", number: 7, appID: "", appName: "", workflowID: "", workflowName: "", status: SUCCEEDED, startReason: nil, branch: nil, startedDate: nil, finishedDate: nil, durationSeconds: 1.5, commitSHA: nil, commitMessage: nil, pullRequestID: nil, isComplete: true)], failures: [])))"},
        {AppResponse::connectionStatus({ServiceConnectionStatus::Session::ready,
                                        ServiceConnectionStatus::Credentials{true, false},
                                        ServiceConnectionStatus::Verification::accepted, std::nullopt})
             .descriptionText(),
         "connectionStatus(OrvantaMCPService.ServiceConnectionStatus(session: ready, credentials: "
         "OrvantaMCPService.ServiceConnectionStatus.Credentials(isBiometricProtected: true, isCredentialSyncEnabled: "
         "false), verification: accepted, verificationMessage: nil))"},
        {AppResponse::workflows({{{"W", "N", "A", "AN", true, std::nullopt, ServiceWorkflow::Version{}, std::nullopt,
                                   std::nullopt, std::nullopt}},
                                 {}})
             .descriptionText(),
         R"(workflows(OrvantaMCPService.ServiceWorkflowList(workflows: [OrvantaMCPService.ServiceWorkflow(id: "W", name: "N", appID: "A", appName: "AN", isEnabled: true, description: nil, xcodeVersion: OrvantaMCPService.ServiceWorkflow.Version(name: nil, version: nil), macOSVersion: nil, scmRepositoryID: nil, lastModifiedDate: nil)], failures: [])))"},
        {ServiceClientError::transport({"x"}).descriptionText(),
         R"(transport(OrvantaMCPService.ServiceRemoteError(message: "x")))"},
        {ServiceClientError::service(ServiceError::appUnavailable("d")).descriptionText(),
         R"(service(appUnavailable("d")))"},
    };
    // There is no trace per case, so a mismatch is identified by the expected text gtest prints
    // beside it.
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.description, testCase.expected);
    }
}

// Dates outside the calendar range and numbers JSON cannot hold still describe.
TEST(DescriptionText, NeverFails) {
    struct Case {
        double seconds;
        std::string expected;
    };
    // Dates in the four-digit-year range print as calendar time with fractions floored, so -0.5
    // shows the second before the reference instant. -63113904000 and 252423993599 are the
    // earliest and latest values here that still format. One more second, a huge value, NaN or an
    // infinity fall back to the raw seconds count followed by the reference text.
    const std::vector<Case> cases = {
        {-0.5, "2000-12-31 23:59:59 +0000"},
        {-978307200, "1970-01-01 00:00:00 +0000"},
        {-63113904000.0, "0001-01-01 00:00:00 +0000"},
        {252423993599.0, "9999-12-31 23:59:59 +0000"},
        {252423993600.0, "252423993600 seconds since 2001-01-01 00:00:00 +0000"},
        {1e300, "1e+300 seconds since 2001-01-01 00:00:00 +0000"},
        {std::numeric_limits<double>::quiet_NaN(), "nan seconds since 2001-01-01 00:00:00 +0000"},
        {-std::numeric_limits<double>::infinity(), "-inf seconds since 2001-01-01 00:00:00 +0000"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.expected);
        const auto text = AppResponse::apps({{"1", "a", "b", std::nullopt, Date{testCase.seconds}}}).descriptionText();
        // Matches up to the closing parenthesis, so nothing may follow the date inside the record.
        EXPECT_NE(text.find("latestBuildDate: " + testCase.expected + ")"), std::string::npos) << text;
    }
    ServiceBuildRun run;
    // Non-finite doubles in other fields describe too; an infinite durationSeconds appears as inf.
    run.durationSeconds = std::numeric_limits<double>::infinity();
    EXPECT_NE(AppResponse::runs({{run}, {}}).descriptionText().find("durationSeconds: inf,"), std::string::npos);
}

}  // namespace
}  // namespace orvanta
