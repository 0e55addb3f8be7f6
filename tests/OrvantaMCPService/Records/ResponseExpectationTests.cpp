// Unwrapping replies: the expected case, a failure passed on unchanged, and
// the sentence for any other case.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/OrvantaMCPService/CompanionTestSupport.h"

namespace orvanta {
namespace {

// Common start of every mismatch sentence; each case adds the wanted case name and the description
// of what arrived.
const std::string prefix = "Expected a ";

// Each expect accessor returns the payload unchanged when the response holds that case.
TEST(AppResponseExpectation, ExpectedCasesGiveTheirValues) {
    EXPECT_TRUE(AppResponse::ok().expectOK().has_value());
    // Decodes from JSON with the payload under the _0 key, showing that an empty apps list decodes
    // and unwraps to an empty vector.
    EXPECT_EQ(decodeMessage<AppResponse>(R"({"apps":{"_0":[]}})")->expectApps(), std::vector<ServiceApp>{});
    const ServiceApp app{"1", "Demo", "demo", std::nullopt, std::nullopt};
    EXPECT_EQ(AppResponse::apps({app}).expectApps(), std::vector<ServiceApp>{app});
    // The list holds no workflows, only a failure entry, and it still comes back whole and equal.
    const ServiceWorkflowList workflows{{}, {{"A2", "Other", "m"}}};
    EXPECT_EQ(AppResponse::workflows(workflows).expectWorkflows(), workflows);
    const ServiceBuildRunList runs{{}, {{"A", "a", "W", "w", "m"}}};
    EXPECT_EQ(AppResponse::runs(runs).expectRuns(), runs);
    ServiceBuildRunDetails details;
    details.run.id = "A/W/R";
    EXPECT_EQ(AppResponse::runDetails(details).expectRunDetails(), details);
    const ServiceConnectionStatus status{ServiceConnectionStatus::Session::locked, std::nullopt,
                                         ServiceConnectionStatus::Verification::skipped, std::nullopt};
    EXPECT_EQ(AppResponse::connectionStatus(status).expectConnectionStatus(), status);
}

// A failure response makes every accessor return the same ServiceError, whatever case was asked
// for, instead of a mismatch sentence.
TEST(AppResponseExpectation, FailuresPassUnchanged) {
    for (const auto& error : {ServiceError::signedOut(), ServiceError::locked(),
                              ServiceError::appUnavailable("Orvanta isn't running"), ServiceError::message("m")}) {
        SCOPED_TRACE(error.descriptionText());
        const auto reply = AppResponse::failure(error);
        EXPECT_EQ(reply.expectOK().error(), error);
        EXPECT_EQ(reply.expectApps().error(), error);
        EXPECT_EQ(reply.expectWorkflows().error(), error);
        EXPECT_EQ(reply.expectRuns().error(), error);
        EXPECT_EQ(reply.expectRunDetails().error(), error);
        EXPECT_EQ(reply.expectConnectionStatus().error(), error);
    }
}

// Any other case becomes a message error: the prefix, the wanted case name, then the received
// response's descriptionText after "but received".
TEST(AppResponseExpectation, OtherCasesNameWhatArrived) {
    struct Case {
        ServiceError error;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {AppResponse::ok().expectApps().error(), prefix + "apps response but received ok"},
        {AppResponse::runs({}).expectApps().error(),
         prefix + "apps response but received runs(OrvantaMCPService.ServiceBuildRunList(runs: [], failures: []))"},
        {AppResponse::ok().expectConnectionStatus().error(), prefix + "connectionStatus response but received ok"},
        {AppResponse::apps({}).expectOK().error(), prefix + "ok response but received apps([])"},
        {AppResponse::ok().expectWorkflows().error(), prefix + "workflows response but received ok"},
        {AppResponse::ok().expectRuns().error(), prefix + "runs response but received ok"},
        {AppResponse::ok().expectRunDetails().error(), prefix + "runDetails response but received ok"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.error, ServiceError::message(testCase.expected));
    }
}

// ServiceResponse follows the same three rules: a matching case unwraps, a failure passes through,
// and any other case becomes a mismatch message.
TEST(ServiceResponseExpectation, AllCases) {
    EXPECT_TRUE(ServiceResponse::ok().expectOK().has_value());
    // An empty serverInfo string still unwraps as a value, not as an error.
    EXPECT_EQ(ServiceResponse::serverInfo("").expectServerInfo(), std::string());
    EXPECT_EQ(ServiceResponse::serverInfo("1.2").expectServerInfo(), std::string("1.2"));
    EXPECT_EQ(ServiceResponse::echo("").expectEcho(), std::string());
    const auto endpoint = ServiceResponse::httpEndpoint(9000, true).expectHTTPEndpoint();
    ASSERT_TRUE(endpoint.has_value());
    EXPECT_EQ(endpoint->port, 9000);
    EXPECT_TRUE(endpoint->didFallBack);

    EXPECT_EQ(ServiceResponse::failure(ServiceError::signedOut()).expectOK().error(), ServiceError::signedOut());
    EXPECT_EQ(ServiceResponse::failure(ServiceError::locked()).expectHTTPEndpoint().error(), ServiceError::locked());

    EXPECT_EQ(ServiceResponse::ok().expectHTTPEndpoint().error(),
              ServiceError::message(prefix + "httpEndpoint response but received ok"));
    EXPECT_EQ(ServiceResponse::echo("hi").expectOK().error(),
              ServiceError::message(prefix + R"(ok response but received echo(message: "hi"))"));
    EXPECT_EQ(ServiceResponse::httpEndpoint(8723, false).expectServerInfo().error(),
              ServiceError::message(prefix + "serverInfo response but received httpEndpoint(port: 8723, didFallBack: false)"));
    EXPECT_EQ(ServiceResponse::ok().expectEcho().error(), ServiceError::message(prefix + "echo response but received ok"));

    // Equality compares every field: didFallBack alone separates the two endpoints, and an absent
    // workflowID differs from an empty one.
    EXPECT_NE(ServiceResponse::httpEndpoint(8723, false), ServiceResponse::httpEndpoint(8723, true));
    EXPECT_NE(AppRequest::runs("1", std::nullopt, ServiceBuildRunDateRange::today),
              AppRequest::runs("1", "", ServiceBuildRunDateRange::today));
}

}  // namespace
}  // namespace orvanta
