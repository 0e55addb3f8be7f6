// The sentences users read, wrapping of other errors, and equality.

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

#include "tests/OrvantaMCPService/CompanionTestSupport.h"

namespace orvanta {
namespace {

// displayMessage gives the sentence a user reads. Message errors pass their text through, other
// cases fill a fixed sentence, and empty inputs are inserted as empty. Wrapping in
// ServiceClientError::service leaves the sentence unchanged.
TEST(ServiceErrorSentences, EveryCase) {
    struct Case {
        ServiceError error;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {ServiceError::message("Port 0 is outside the range a listener can bind."),
         "Port 0 is outside the range a listener can bind."},
        {ServiceError::message(""), ""},
        {ServiceError::unsupportedRequest("serverInfo"), "The installed MCP server doesn't support serverInfo."},
        {ServiceError::unsupportedRequest(""), "The installed MCP server doesn't support ."},
        {ServiceError::signedOut(), "No App Store Connect credentials are stored in Orvanta."},
        {ServiceError::locked(), "Orvanta is locked. Open it and unlock to continue."},
        {ServiceError::appUnavailable("Orvanta isn't running"), "Orvanta isn't reachable: Orvanta isn't running"},
        {ServiceError::appUnavailable(""), "Orvanta isn't reachable: "},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.sentence);
        EXPECT_EQ(testCase.error.displayMessage(), testCase.sentence);
        EXPECT_EQ(ServiceClientError::service(testCase.error).errorDescription(), testCase.sentence);
    }
}

// Transport and remote errors show their message text alone; cancelled has a fixed sentence.
TEST(ServiceClientErrorSentences, TransportAndCancelled) {
    EXPECT_EQ(ServiceClientError::transport({"XPC message is missing its payload"}).errorDescription(),
              "XPC message is missing its payload");
    EXPECT_EQ(ServiceClientError::cancelled().errorDescription(), "The request was cancelled.");
    EXPECT_EQ(ServiceRemoteError{"The app request timed out after 60s"}.errorDescription(),
              "The app request timed out after 60s");
}

// Errors are equal only with the same case and the same value. caseName gives the case label
// without its value.
TEST(ServiceErrorEquality, CasesAndValues) {
    EXPECT_EQ(ServiceError::message("x"), ServiceError::message("x"));
    EXPECT_NE(ServiceError::message("x"), ServiceError::message("y"));
    EXPECT_NE(ServiceError::message("x"), ServiceError::unsupportedRequest("x"));
    EXPECT_NE(ServiceError::signedOut(), ServiceError::locked());
    EXPECT_NE(ServiceClientError::service(ServiceError::message("x")), ServiceClientError::transport({"x"}));
    EXPECT_EQ(ServiceClientError::transport({"x"}), ServiceClientError::transport({"x"}));
    EXPECT_NE(ServiceClientError::transport({"x"}), ServiceClientError::transport({"y"}));
    EXPECT_EQ(ServiceClientError::cancelled(), ServiceClientError::cancelled());
    EXPECT_TRUE(ServiceError::locked().is<ServiceError::Locked>());
    EXPECT_EQ(ServiceError::appUnavailable("d").caseName(), "appUnavailable");
    EXPECT_EQ(ServiceClientError::cancelled().caseName(), "cancelled");
}

// wrapping keeps a ServiceError as it is and turns anything else into a message error. A
// std::error_code gives its message() and a string is used directly. Other types give their
// descriptionText, so a wrapped ServiceClientError keeps only its text.
TEST(ServiceErrorWrapping, KeepsServiceErrorsAndDescribesOthers) {
    EXPECT_EQ(ServiceError::wrapping(ServiceError::signedOut()), ServiceError::signedOut());
    EXPECT_EQ(ServiceError::wrapping(ServiceError::locked()), ServiceError::locked());
    EXPECT_EQ(ServiceError::wrapping(std::make_error_code(std::errc::address_in_use)),
              ServiceError::message(std::make_error_code(std::errc::address_in_use).message()));
    EXPECT_EQ(ServiceError::wrapping("The port is in use."), ServiceError::message("The port is in use."));
    EXPECT_EQ(ServiceError::wrapping(ServiceRemoteError{"gone"}),
              ServiceError::message(R"(OrvantaMCPService.ServiceRemoteError(message: "gone"))"));
    EXPECT_EQ(ServiceError::wrapping(ServiceClientError::service(ServiceError::locked())),
              ServiceError::message("service(locked)"));
    EXPECT_EQ(ServiceError::wrapping(ServiceClientError::cancelled()), ServiceError::message("cancelled"));
    // A CodingError is written as its kind, "at", its coding path, then its text after a colon.
    const CodingError coding{CodingError::Kind::invalidValue, {"durationSeconds"}, "Unable to encode."};
    EXPECT_EQ(ServiceError::wrapping(coding), ServiceError::message("invalidValue at durationSeconds: Unable to encode."));
}

}  // namespace
}  // namespace orvanta
