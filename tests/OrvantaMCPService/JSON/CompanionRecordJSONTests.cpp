// Wire form of the records the companion's replies carry: exact texts,
// required and optional fields, nested values and numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/OrvantaMCPService/CompanionTestSupport.h"

namespace orvanta {
namespace {

using testing_support::date;
using testing_support::decodingFailure;
using testing_support::expectWireRoundTrips;
using Kind = CodingError::Kind;
using Status = ServiceBuildRun::Status;
using Session = ServiceConnectionStatus::Session;
using Verification = ServiceConnectionStatus::Verification;
using FileType = ServiceBuildAction::Artifact::FileType;

// Builds a run with every field set, so the wire text shows every key. Its duration 675.0 is
// finishedDate minus startedDate (770546475 − 770545800) and is written as 675.
ServiceBuildRun finishedRun() {
    return {"A1/W1/R1", "R1", 42, "A1", "Sample", "W1", "Release", Status::succeeded,
            ServiceBuildRun::StartReason::pullRequestUpdate, "main", date(770545800), date(770546475), 675.0,
            "0a1b2c3", "Example message.", "P1", true};
}

// Sets only the fields the decoder requires, plus the names. Every other field keeps its default.
ServiceBuildRun newRun(std::string runID) {
    ServiceBuildRun run;
    // The id joins the app, workflow and run IDs with slashes, in the same form finishedRun uses.
    run.id = "A1/W1/" + runID;
    run.runID = runID;
    run.appID = "A1";
    run.appName = "Sample";
    run.workflowID = "W1";
    run.workflowName = "Release";
    return run;
}

// The step's duration 695 equals 770546475 − 770545780. Of the four issue counts, only the two set
// ones reach the wire text. The artifact's leading optional is absent and is left out.
ServiceBuildAction archiveStep() {
    ServiceBuildAction step;
    step.id = "S1";
    step.name = "Archive - iOS";
    step.actionType = ServiceBuildAction::ActionType::archive;
    step.status = Status::failed;
    step.startedDate = date(770545780);
    step.finishedDate = date(770546475);
    step.durationSeconds = 695;
    step.isRequiredToPass = true;
    step.issueCounts = ServiceBuildAction::IssueCounts{2, 0, std::nullopt, std::nullopt};
    step.artifacts = std::vector<ServiceBuildAction::Artifact>{{std::nullopt, "Example.zip", FileType::logBundle, 1048576}};
    return step;
}

// Dates are written as plain seconds. The icon template's slashes are escaped while its braces
// stay as they are. An empty name or bundleID is still written, since those fields are required.
TEST(CompanionRecordJSON, AppAndWorkflowExamples) {
    expectWireRoundTrips<ServiceApp>({
        {"app with a build date", {"A1", "Sample", "Sample.Bundle", std::nullopt, date(770472000)},
         R"({"id":"A1","name":"Sample","bundleID":"Sample.Bundle","latestBuildDate":770472000})"},
        {"app built 2025-01-01", {"1", "Demo", "demo", std::nullopt, date(757382400)},
         R"({"id":"1","name":"Demo","bundleID":"demo","latestBuildDate":757382400})"},
        {"required fields only", {"1", "Demo", "demo", std::nullopt, std::nullopt},
         R"({"id":"1","name":"Demo","bundleID":"demo"})"},
        {"icon template", {"1", "", "", "https://x/{w}x{h}.png", std::nullopt},
         R"({"id":"1","name":"","bundleID":"","iconTemplateURL":"https:\/\/x\/{w}x{h}.png"})"},
    });
    // Each failure record writes all its text fields, in declaration order.
    expectWireRoundTrips<ServiceAppFailure>({
        {"app failure", {"A2", "Other", "Example message."},
         R"({"appID":"A2","appName":"Other","message":"Example message."})"},
    });
    expectWireRoundTrips<ServiceWorkflowFailure>({
        {"workflow failure", {"A1", "Sample", "W1", "Release", "Example message."},
         R"({"appID":"A1","appName":"Sample","workflowID":"W1","workflowName":"Release","message":"Example message."})"},
    });
    // The sixth field is absent and omitted. macOSVersion is an empty Version written as {}, and
    // the date keeps its half second in the text.
    const ServiceWorkflow release{"W1", "Release", "A1", "Sample", false, std::nullopt,
                                  ServiceWorkflow::Version{"Latest Release", "16.4"}, ServiceWorkflow::Version{},
                                  std::nullopt, date(770472000.5)};
    expectWireRoundTrips<ServiceWorkflow>({
        {"workflow with an empty version",
         release,
         R"({"id":"W1","name":"Release","appID":"A1","appName":"Sample","isEnabled":false,"xcodeVersion":{"name":"Latest Release","version":"16.4"},"macOSVersion":{},"lastModifiedDate":770472000.5})"},
    });
    // A list always writes both of its arrays, even when one is empty.
    expectWireRoundTrips<ServiceWorkflowList>({
        {"no workflows, one failure",
         {{}, {{"A2", "Other", "Example message."}}},
         R"({"workflows":[],"failures":[{"appID":"A2","appName":"Other","message":"Example message."}]})"},
    });

    // An empty version is still a version.
    ServiceWorkflow withoutHost = release;
    withoutHost.macOSVersion = std::nullopt;
    // The inequality confirms that the {} written for macOSVersion above round-trips as an empty
    // Version, not as an absent one.
    EXPECT_NE(withoutHost, release);
}

TEST(CompanionRecordJSON, BuildRunExamples) {
    // Status and start reason are written in upper snake case. The slashes in id are escaped.
    // isComplete is written even when false, because it is required.
    expectWireRoundTrips<ServiceBuildRun>({
        {"finished run", finishedRun(),
         R"({"id":"A1\/W1\/R1","runID":"R1","number":42,"appID":"A1","appName":"Sample","workflowID":"W1","workflowName":"Release","status":"SUCCEEDED","startReason":"PULL_REQUEST_UPDATE","branch":"main","startedDate":770545800,"finishedDate":770546475,"durationSeconds":675,"commitSHA":"0a1b2c3","commitMessage":"Example message.","pullRequestID":"P1","isComplete":true})"},
        {"just-created run", newRun("R2"),
         R"({"id":"A1\/W1\/R2","runID":"R2","appID":"A1","appName":"Sample","workflowID":"W1","workflowName":"Release","isComplete":false})"},
    });
    expectWireRoundTrips<ServiceBuildRunList>({
        {"no runs, one failure",
         {{}, {{"A1", "Sample", "W2", "Nightly", "Example message."}}},
         R"({"runs":[],"failures":[{"appID":"A1","appName":"Sample","workflowID":"W2","workflowName":"Nightly","message":"Example message."}]})"},
    });

    // The order of runs survives as sent.
    const ServiceBuildRunList ordered{{newRun("R3"), newRun("R1"), newRun("R2")}, {}};
    // Three runs out of ID order are encoded and decoded again. Equality shows that no sorting
    // happens on either side.
    const auto text = encodeMessage(ordered);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(decodeMessage<ServiceBuildRunList>(*text), ordered);
}

TEST(CompanionRecordJSON, RunDetailsExamples) {
    // A run whose steps could not be fetched keeps an empty action list, with the reason in
    // actionsFailureMessage.
    ServiceBuildRunDetails unfetched;
    unfetched.run = newRun("R1");
    unfetched.run.isComplete = true;
    unfetched.actionsFailureMessage = "Example message.";
    // actions is written as [] even when empty, while absent optional fields are omitted.
    expectWireRoundTrips<ServiceBuildRunDetails>({
        {"steps failed to load", unfetched,
         R"({"run":{"id":"A1\/W1\/R1","runID":"R1","appID":"A1","appName":"Sample","workflowID":"W1","workflowName":"Release","isComplete":true},"actions":[],"actionsFailureMessage":"Example message."})"},
    });
    expectWireRoundTrips<ServiceBuildAction>({
        {"step with counts and an artifact", archiveStep(),
         R"({"id":"S1","name":"Archive - iOS","actionType":"ARCHIVE","status":"FAILED","startedDate":770545780,"finishedDate":770546475,"durationSeconds":695,"isRequiredToPass":true,"issueCounts":{"errorCount":2,"warningCount":0},"artifacts":[{"fileName":"Example.zip","fileType":"LOG_BUNDLE","fileSize":1048576}]})"},
    });

    // A full reply, nested in AppResponse, with commits and several steps in order.
    ServiceBuildRunDetails full;
    // The full record nests the complete finished run inside the details.
    full.run = finishedRun();
    full.createdDate = date(770545700.25);
    full.gitReferenceID = "ref/1";
    full.sourceCommit = ServiceBuildRunDetails::Commit{"abc", "Fix", "https://example.com/c/abc", "Ann", "Bo"};
    // An empty Commit is present and is written as {}, unlike an absent one.
    full.destinationCommit = ServiceBuildRunDetails::Commit{};
    ServiceBuildAction second = archiveStep();
    second.id = "S2";
    // The second step replaces the artifact list and issue counts with empty values, so it writes
    // [] and {} where archiveStep writes contents.
    second.artifacts = std::vector<ServiceBuildAction::Artifact>{};
    second.issueCounts = ServiceBuildAction::IssueCounts{};
    full.actions = {archiveStep(), second};
    // Wrapping the details in a reply adds the runDetails._0 nesting around them.
    const auto reply = AppResponse::runDetails(full);
    const auto text = encodeMessage(reply);
    ASSERT_TRUE(text.has_value());
    // The whole text is long, so only the distinctive pieces are searched for.
    EXPECT_NE(text->find(R"("destinationCommit":{})"), std::string::npos);
    // The commit's third field is written under the key webURL, with its slashes escaped.
    EXPECT_NE(text->find(R"("webURL":"https:\/\/example.com\/c\/abc")"), std::string::npos);
    EXPECT_NE(text->find(R"("issueCounts":{},"artifacts":[])"), std::string::npos);
    EXPECT_EQ(decodeMessage<AppResponse>(*text), reply);
    // The reply must decode as a whole, and the details taken from it must match the original too.
    EXPECT_EQ(decodeMessage<AppResponse>(*text)->expectRunDetails(), full);
}

// Absent, empty and present are three different values.
TEST(CompanionRecordJSON, AbsentDiffersFromEmpty) {
    auto withoutArtifacts = archiveStep();
    withoutArtifacts.artifacts = std::nullopt;
    auto withNoArtifacts = archiveStep();
    withNoArtifacts.artifacts = std::vector<ServiceBuildAction::Artifact>{};
    EXPECT_NE(withoutArtifacts, withNoArtifacts);

    // The head is left unclosed, so each check appends its own tail and closing brace.
    const std::string stepJSON = R"({"id":"S1","isRequiredToPass":false)";
    EXPECT_EQ(decodeMessage<ServiceBuildAction>(stepJSON + R"(,"artifacts":[]})")->artifacts,
              std::vector<ServiceBuildAction::Artifact>{});
    // Without the artifacts key, the field reads as absent, not as an empty list.
    EXPECT_EQ(decodeMessage<ServiceBuildAction>(stepJSON + "}")->artifacts, std::nullopt);

    // The run object is closed here, but the details object stays open for the tail.
    const std::string detailsJSON =
        R"({"run":{"id":"1","runID":"1","appID":"A","appName":"A","workflowID":"W","workflowName":"W","isComplete":false},"actions":[])";
    // "{}" decodes to a Commit whose fields are all absent, which equals a default Commit.
    EXPECT_EQ(decodeMessage<ServiceBuildRunDetails>(detailsJSON + R"(,"sourceCommit":{}})")->sourceCommit,
              ServiceBuildRunDetails::Commit{});
    EXPECT_EQ(decodeMessage<ServiceBuildRunDetails>(detailsJSON + "}")->sourceCommit, std::nullopt);
}

// g++ 12 false positive (GCC bug 80635) on destroying this table's optional strings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
TEST(CompanionRecordJSON, ConnectionStatusExamples) {
    // Session and verification are written in lower camel case. When credentials are present, both
    // flags are written even when false. A message is allowed with accepted, since the decoder
    // does not tie the message to the verification result.
    expectWireRoundTrips<ServiceConnectionStatus>({
        {"signed out", {Session::signedOut, std::nullopt, Verification::notRequested, std::nullopt},
         R"({"session":"signedOut","verification":"notRequested"})"},
        {"key refused",
         {Session::ready, ServiceConnectionStatus::Credentials{true, false}, Verification::rejected, "Example message."},
         R"({"session":"ready","credentials":{"isBiometricProtected":true,"isCredentialSyncEnabled":false},"verification":"rejected","verificationMessage":"Example message."})"},
        {"both flags false", {Session::locked, ServiceConnectionStatus::Credentials{}, Verification::skipped, std::nullopt},
         R"({"session":"locked","credentials":{"isBiometricProtected":false,"isCredentialSyncEnabled":false},"verification":"skipped"})"},
        {"message with accepted", {Session::ready, std::nullopt, Verification::accepted, "fine"},
         R"({"session":"ready","verification":"accepted","verificationMessage":"fine"})"},
    });
    // The unknown key is skipped, and credentials null reads as absent.
    EXPECT_EQ(decodeMessage<ServiceConnectionStatus>(
                  R"({"session":"ready","verification":"failed","newerField":{"a":1},"credentials":null})"),
              (ServiceConnectionStatus{Session::ready, std::nullopt, Verification::failed, std::nullopt}));
}
#pragma GCC diagnostic pop

// An optional field reads absent when missing or null; a present value of
// the wrong kind fails rather than reading as absent.
TEST(CompanionRecordJSON, OptionalFieldReading) {
    // The head stays unclosed, so each row's tail supplies the date field and the closing brace.
    const std::string head = R"({"id":"1","name":"Demo","bundleID":"demo")";
    struct Case {
        std::string tail;
        // The inner optional is the decoded date; it is empty when the field reads as absent.
        std::optional<std::optional<Date>> expected;  // outer empty: fails
    };
    // Dates take any finite number, with no whole-number or int64 check. 0, −0.5, 1e300 and 2^64−1
    // are all accepted, while text, a boolean or an object fails.
    const std::vector<Case> cases = {
        {"}", std::optional<Date>{}},
        {R"(,"latestBuildDate":null})", std::optional<Date>{}},
        {R"(,"latestBuildDate":0})", std::optional<Date>{date(0)}},
        {R"(,"latestBuildDate":-0.5})", std::optional<Date>{date(-0.5)}},
        {R"(,"latestBuildDate":1e300})", std::optional<Date>{date(1e300)}},
        {R"(,"latestBuildDate":18446744073709551615})", std::optional<Date>{date(18446744073709551615.0)}},
        {R"(,"latestBuildDate":"2025-01-01"})", std::nullopt},
        {R"(,"latestBuildDate":false})", std::nullopt},
        {R"(,"latestBuildDate":{}})", std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.tail);
        const auto decoded = decodeMessage<ServiceApp>(head + testCase.tail);
        if (testCase.expected) {
            ASSERT_TRUE(decoded.has_value()) << decoded.error().descriptionText();
            EXPECT_EQ(decoded->latestBuildDate, *testCase.expected);
        } else {
            ASSERT_FALSE(decoded.has_value());
            // A present value of the wrong kind fails as typeMismatch, at the field's own key.
            EXPECT_EQ(decoded.error().kind, Kind::typeMismatch);
            EXPECT_EQ(decoded.error().path, std::vector<std::string>{"latestBuildDate"});
        }
    }
    const std::string run =
        R"({"id":"1","runID":"1","appID":"A","appName":"A","workflowID":"W","workflowName":"W","isComplete":false,"status":null})";
    // An enumeration field accepts null as absent, just as text and number fields do.
    EXPECT_EQ(decodeMessage<ServiceBuildRun>(run)->status, std::nullopt);
}

// Dates are seconds since 2001-01-01T00:00:00Z, exact both ways.
TEST(CompanionRecordJSON, DateNumbers) {
    // seconds is the stored value; text is the exact form it must be written in.
    struct Case {
        double seconds;
        std::string text;
    };
    // Values below 2^53 with no fraction are written without a decimal point. Other values use the
    // shortest text that reads back to the same double, such as 0.1 and 1e+300.
    const std::vector<Case> cases = {
        {86400, "86400"},                        // 2001-01-02T00:00:00Z
        {757382400, "757382400"},                // 2025-01-01T00:00:00Z
        {757382400.5, "757382400.5"},
        {-978307200, "-978307200"},              // 1970-01-01T00:00:00Z
        {0.1, "0.1"},
        {-0.5, "-0.5"},
        {1e300, "1e+300"},
        {9007199254740992.0, "9.007199254740992e+15"},  // 2^53: no longer written as an integer
        {4503599627370495.5, "4.5035996273704955e+15"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        const ServiceApp app{"1", "Demo", "demo", std::nullopt, date(testCase.seconds)};
        const std::string json = R"({"id":"1","name":"Demo","bundleID":"demo","latestBuildDate":)" + testCase.text + "}";
        // The encoded text must match the expected form character for character.
        EXPECT_EQ(encodeMessage(app), json);
        const auto decoded = decodeMessage<ServiceApp>(json);
        ASSERT_TRUE(decoded.has_value());
        // The decoded seconds must be bit-equal after the trip through text, so no precision is
        // lost.
        EXPECT_EQ(decoded->latestBuildDate->secondsSinceReferenceDate, testCase.seconds);
    }
}

// Durations and dates take any number, read as the double the literal
// rounds to, whether or not the literal is a whole number.
TEST(CompanionRecordJSON, DoublesFromText) {
    // The same literal is used for a date field and for the duration.
    struct Case {
        std::string text;
        std::optional<double> expected;  // empty: the text fails
    };
    // 9007199254740993 is 2^53+1 and rounds to 2^53. -9223372036854775809 reads as −2^63 here,
    // though it is rejected as a port. 1e-400 underflows to zero, while 1e400 cannot be held and
    // fails.
    const std::vector<Case> cases = {
        {"757382400.5", 757382400.5},
        {"757382400.0", 757382400.0},
        {"7.573824e8", 757382400.0},
        {"-0.5", -0.5},
        {"-0.0", 0.0},
        {"-0e5", 0.0},
        {"-1e-400", -0.0},  // not a whole 0: the sign stays, as a parsed document holds it
        {"9007199254740993", 9007199254740992.0},
        {"9007199254740993.0", 9007199254740992.0},
        {"12345678901234567.5", 12345678901234568.0},
        {"-9223372036854775809", -9223372036854775808.0},
        {"18446744073709551616", 18446744073709551616.0},
        {"1e-400", 0.0},
        {"1e300", 1e300},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
    };
    // The head ends with a comma, ready for the two spliced fields.
    const std::string head =
        R"({"id":"1","runID":"1","appID":"A","appName":"A","workflowID":"W","workflowName":"W","isComplete":false,)";
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        const auto decoded = decodeMessage<ServiceBuildRun>(head + R"("startedDate":)" + testCase.text +
                                                            R"(,"durationSeconds":)" + testCase.text + "}");
        if (testCase.expected) {
            ASSERT_TRUE(decoded.has_value()) << decoded.error().descriptionText();
            EXPECT_EQ(decoded->startedDate, date(*testCase.expected));
            EXPECT_EQ(decoded->durationSeconds, *testCase.expected);
            // EXPECT_EQ treats −0.0 and 0.0 as equal, so the sign is checked separately. −0.0 and
            // −0e5 must come back as positive zero, while −1e-400 keeps its negative sign.
            EXPECT_EQ(std::signbit(*decoded->durationSeconds), std::signbit(*testCase.expected));
        } else {
            ASSERT_FALSE(decoded.has_value());
            // A number a double cannot hold fails as dataCorrupted.
            EXPECT_EQ(decoded.error().kind, Kind::dataCorrupted);
        }
    }
}

// nlohmann writes NaN and infinity as null; the encoder refuses them instead.
TEST(CompanionRecordJSON, NonFiniteNumbersFailToEncode) {
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        auto run = finishedRun();
        // Only the duration is made non-finite; every other field stays valid.
        run.durationSeconds = bad;
        auto encoded = encodeMessage(run);
        ASSERT_FALSE(encoded.has_value());
        EXPECT_EQ(encoded.error().kind, Kind::invalidValue);
        // The error points at the offending field, not at the record.
        EXPECT_EQ(encoded.error().path, std::vector<std::string>{"durationSeconds"});

        ServiceBuildRunDetails details;
        details.run = newRun("R1");
        details.actions = {archiveStep(), archiveStep()};
        // Only the second step is made bad, so the path must name index "1" under
        // runDetails._0.actions.
        details.actions[1].finishedDate = date(bad);
        encoded = encodeMessage(AppResponse::runDetails(details));
        ASSERT_FALSE(encoded.has_value());
        EXPECT_EQ(encoded.error().path,
                  (std::vector<std::string>{"runDetails", "_0", "actions", "1", "finishedDate"}));
        // This is the general wording for an invalidValue failure; it names neither the field nor
        // the value.
        EXPECT_EQ(encoded.error().localizedDescription(),
                  "The data couldn't be written because it isn't in the correct format.");
        // The tree builder refuses a non-finite date inside an app list too.
        EXPECT_FALSE(encodeJSON(AppResponse::apps({{"1", "a", "b", std::nullopt, date(bad)}})).has_value());
    }
}

// Like RejectedMessage, but without a description column. Only the kind and the path are checked.
struct RejectedRecord {
    std::string name;
    std::function<std::optional<CodingError>(std::string_view)> decode;
    std::string text;
    Kind kind;
    std::vector<std::string> path;
};

TEST(CompanionRecordJSON, RejectedRecords) {
    // Short names for the per-type failure decoders, stored in each row.
    const auto app = decodingFailure<ServiceApp>;
    const auto workflow = decodingFailure<ServiceWorkflow>;
    const auto workflows = decodingFailure<ServiceWorkflowList>;
    const auto run = decodingFailure<ServiceBuildRun>;
    const auto runs = decodingFailure<ServiceBuildRunList>;
    const auto details = decodingFailure<ServiceBuildRunDetails>;
    const auto step = decodingFailure<ServiceBuildAction>;
    const auto status = decodingFailure<ServiceConnectionStatus>;
    const auto reply = decodingFailure<AppResponse>;
    // The head ends after isComplete, so each row can append fields before closing the run.
    const std::string runHead = R"({"id":"1","runID":"1","appID":"A","appName":"A","workflowID":"W","workflowName":"W","isComplete":false)";
    // This closes the run object but leaves the details object open for an actions array.
    const std::string detailsHead = R"({"run":)" + runHead + "}";

    // Enumerations need exact raw text, so lower case and the bare prefix PULL_REQUEST both fail.
    // In "unknown file type" the first artifact decodes and only index 1 fails. When credentials
    // are present, both of its flags are required.
    const std::vector<RejectedRecord> cases = {
        {"app without bundleID", app, R"({"id":"1","name":"Demo"})", Kind::keyNotFound, {"bundleID"}},
        {"app with bundleID null", app, R"({"id":"1","name":"Demo","bundleID":null})", Kind::valueNotFound,
         {"bundleID"}},
        {"reply holding a bad app", reply, R"({"apps":{"_0":[{"id":"1","name":"Demo","bundleID":null}]}})",
         Kind::valueNotFound, {"apps", "_0", "0", "bundleID"}},
        {"workflow without isEnabled", workflow, R"({"id":"W","name":"W","appID":"A","appName":"A"})",
         Kind::keyNotFound, {"isEnabled"}},
        {"version not an object", workflow,
         R"({"id":"W","name":"W","appID":"A","appName":"A","isEnabled":true,"xcodeVersion":"16"})",
         Kind::typeMismatch, {"xcodeVersion"}},
        {"workflow list without failures", workflows, R"({"workflows":[]})", Kind::keyNotFound, {"failures"}},
        {"workflow list without workflows", workflows, R"({"failures":[]})", Kind::keyNotFound, {"workflows"}},
        {"run list without failures", runs, R"({"runs":[]})", Kind::keyNotFound, {"failures"}},
        {"runs not an array", runs, R"({"runs":{},"failures":[]})", Kind::typeMismatch, {"runs"}},
        {"status in lower case", run, runHead + R"(,"status":"succeeded"})", Kind::dataCorrupted, {"status"}},
        {"start reason prefix", run, runHead + R"(,"startReason":"PULL_REQUEST"})", Kind::dataCorrupted,
         {"startReason"}},
        {"number with a fraction", run, runHead + R"(,"number":42.5})", Kind::dataCorrupted, {"number"}},
        {"isComplete as a number", run, R"({"id":"1","runID":"1","appID":"A","appName":"A","workflowID":"W","workflowName":"W","isComplete":0})",
         Kind::typeMismatch, {"isComplete"}},
        {"details without actions", details, R"({"run":)" + runHead + "}}", Kind::keyNotFound, {"actions"}},
        {"details without run", details, R"({"actions":[]})", Kind::keyNotFound, {"run"}},
        {"step without isRequiredToPass", details, detailsHead + R"(,"actions":[{"id":"S1"}]})", Kind::keyNotFound,
         {"actions", "0", "isRequiredToPass"}},
        {"unknown file type", details,
         detailsHead + R"(,"actions":[{"id":"S1","isRequiredToPass":true,"artifacts":[{"fileType":"LOG_BUNDLE"},{"fileType":"IPA"}]}]})",
         Kind::dataCorrupted, {"actions", "0", "artifacts", "1", "fileType"}},
        {"action type in lower case", step, R"({"id":"S1","isRequiredToPass":true,"actionType":"build"})",
         Kind::dataCorrupted, {"actionType"}},
        {"error count with a fraction", step, R"({"id":"S1","isRequiredToPass":true,"issueCounts":{"errorCount":2.5}})",
         Kind::dataCorrupted, {"issueCounts", "errorCount"}},
        {"file size as a text", step, R"({"id":"S1","isRequiredToPass":true,"artifacts":[{"fileSize":"1"}]})",
         Kind::typeMismatch, {"artifacts", "0", "fileSize"}},
        {"credentials with one flag", status,
         R"({"session":"ready","credentials":{"isBiometricProtected":true},"verification":"accepted"})",
         Kind::keyNotFound, {"credentials", "isCredentialSyncEnabled"}},
        {"session in other letter case", status, R"({"session":"Ready","verification":"accepted"})",
         Kind::dataCorrupted, {"session"}},
        {"session null", status, R"({"session":null,"verification":"accepted"})", Kind::valueNotFound, {"session"}},
        {"verification missing", status, R"({"session":"ready"})", Kind::keyNotFound, {"verification"}},
        {"verification message a number", status, R"({"session":"ready","verification":"failed","verificationMessage":1})",
         Kind::typeMismatch, {"verificationMessage"}},
    };
    // Rows run in order inside one test body. An ASSERT failure ends the test, so the rows after
    // it are not checked.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto failure = testCase.decode(testCase.text);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind, testCase.kind) << failure->descriptionText();
        EXPECT_EQ(failure->path, testCase.path) << failure->descriptionText();
    }
}

TEST(CompanionRecordJSON, UnknownKeysAreIgnored) {
    // "ID" differs from id only in letter case, so it is an unknown key, ignored rather than
    // overriding the id. The nested future value is skipped as well.
    EXPECT_EQ(decodeMessage<ServiceApp>(R"({"id":"1","name":"Demo","bundleID":"demo","future":{"x":[1]},"ID":"2"})"),
              (ServiceApp{"1", "Demo", "demo", std::nullopt, std::nullopt}));
    // An unknown key holding null is ignored just like any other unknown key.
    EXPECT_EQ(decodeMessage<ServiceWorkflowFailure>(
                  R"({"appID":"A1","appName":"Sample","workflowID":"W1","workflowName":"Release","message":"m","extra":null})"),
              (ServiceWorkflowFailure{"A1", "Sample", "W1", "Release", "m"}));
}

}  // namespace
}  // namespace orvanta
