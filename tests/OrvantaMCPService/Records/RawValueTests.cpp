// Raw texts of the enumerations: exact matching and the order of all cases.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/OrvantaMCPService/CompanionTestSupport.h"

namespace orvanta {
namespace {

// Collects the raw text of every case in allCases order and checks that each text maps back to its
// case. Comparing the returned list therefore covers both directions.
template <class E>
std::vector<std::string> rawValues() {
    std::vector<std::string> texts;
    for (const E value : allCases<E>()) {
        texts.emplace_back(rawValue(value));
        EXPECT_EQ(caseFromRawValue<E>(rawValue(value)), value);
    }
    return texts;
}

// Each list must match the declaration order exactly. The raw-text style differs by enum: some use
// upper snake case, others camel case.
TEST(RawValue, AllCasesInDeclarationOrder) {
    using Strings = std::vector<std::string>;
    EXPECT_EQ(rawValues<ServiceBuildRun::Status>(),
              (Strings{"PENDING", "RUNNING", "SUCCEEDED", "FAILED", "ERRORED", "CANCELED", "SKIPPED"}));
    EXPECT_EQ(rawValues<ServiceBuildRun::StartReason>(),
              (Strings{"GIT_REF_CHANGE", "MANUAL", "MANUAL_REBUILD", "PULL_REQUEST_OPEN", "PULL_REQUEST_UPDATE",
                       "SCHEDULE"}));
    EXPECT_EQ(rawValues<ServiceBuildRunDateRange>(),
              (Strings{"today", "lastWeek", "lastMonth", "lastThreeMonths", "lastYear"}));
    EXPECT_EQ(rawValues<ServiceBuildAction::ActionType>(), (Strings{"BUILD", "ANALYZE", "TEST", "ARCHIVE"}));
    EXPECT_EQ(rawValues<ServiceBuildAction::Artifact::FileType>(),
              (Strings{"ARCHIVE", "ARCHIVE_EXPORT", "LOG_BUNDLE", "RESULT_BUNDLE", "TEST_PRODUCTS",
                       "XCODEBUILD_PRODUCTS", "STAPLED_NOTARIZED_ARCHIVE"}));
    EXPECT_EQ(rawValues<ServiceConnectionStatus::Session>(), (Strings{"ready", "signedOut", "locked"}));
    EXPECT_EQ(rawValues<ServiceConnectionStatus::Verification>(),
              (Strings{"notRequested", "skipped", "accepted", "rejected", "failed"}));
}

// Lookup is exact: a change of letter case, surrounding spaces, a truncated text or the empty
// string all give nullopt.
TEST(RawValue, OnlyExactTextsNameACase) {
    for (const std::string_view text : {"succeeded", "SUCCEEDED ", " SUCCEEDED", "SUCCEED", "", "Succeeded"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(caseFromRawValue<ServiceBuildRun::Status>(text), std::nullopt);
    }
    // A prefix of a real raw value does not match either.
    EXPECT_EQ(caseFromRawValue<ServiceBuildRun::StartReason>("PULL_REQUEST"), std::nullopt);
    EXPECT_EQ(caseFromRawValue<ServiceConnectionStatus::Session>("Ready"), std::nullopt);
    EXPECT_EQ(caseFromRawValue<ServiceBuildAction::ActionType>("build"), std::nullopt);
    // A full raw text still resolves, here one with several underscores.
    EXPECT_EQ(caseFromRawValue<ServiceBuildAction::Artifact::FileType>("STAPLED_NOTARIZED_ARCHIVE"),
              ServiceBuildAction::Artifact::FileType::stapledNotarizedArchive);
    // rawValue works in a constant expression, so this is checked at compile time.
    static_assert(rawValue(ServiceBuildRunDateRange::lastThreeMonths) == "lastThreeMonths");
}

}  // namespace
}  // namespace orvanta
