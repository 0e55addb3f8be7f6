// Reading companion values straight from text: the failure reported is the
// one a walk over the whole parsed document meets first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/OrvantaMCPService/CompanionTestSupport.h"
#include "tests/support/CompanionSeeds.h"
#include "tests/support/CompanionTreeDecoder.h"
#include "tests/support/CompanionTypes.h"

namespace orvanta {
namespace {

using testing_support::decodingFailure;
using Kind = CodingError::Kind;

// Fields are checked in a fixed order: appID, then workflowID, then runID, whatever order the text
// uses. A missing field fails at its place in that order. A parse error anywhere wins over a type
// error. The one-key count is checked before the case's values. A repeated key counts only with
// its last value.
TEST(CompanionDecoder, FailureOrder) {
    struct Case {
        std::string name;
        std::string text;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"fields fail in declaration order, not text order",
         R"({"runDetails":{"runID":5,"workflowID":true,"appID":"A1"}})",
         "typeMismatch at runDetails.workflowID: Expected a text but found a Boolean instead."},
        {"a missing field before a failing one",
         R"({"runDetails":{"runID":5,"workflowID":"W1"}})",
         "keyNotFound at runDetails.appID: No value associated with key \"appID\"."},
        {"malformed text after a failing value wins",
         R"({"runDetails":{"runID":5,"workflowID":"W1","appID":"A1"}} x)",
         "dataCorrupted at the top level: The given data was not valid JSON: [json.exception.parse_error.101] "
         "parse error at line 1, column 59: syntax error while parsing value - invalid literal; last read: "
         "'\"A1\"}} x'; expected end of input"},
        {"the case count before the case's values", R"({"apps":{"_0":5},"ping":null})",
         "typeMismatch at the top level: Invalid number of keys found, expected one."},
        {"a repeated key counts with its last value", R"({"workflows":{"appID":5,"appID":"A1","appID":[1]}})",
         "typeMismatch at workflows.appID: Expected a text but found an array instead."},
        {"a later field's failure stays when an earlier one's repeated key reads well",
         R"({"runDetails":{"workflowID":1,"runID":2,"workflowID":"W1","appID":"A1"}})",
         "typeMismatch at runDetails.runID: Expected a text but found a number instead."},
        {"keys out of order, with blanks and unknown keys, read as in order",
         R"({ "runDetails" : {"runID":"R1", "x":[1,{}] ,"appID" :"A1","workflowID":7 } })",
         "typeMismatch at runDetails.workflowID: Expected a text but found a number instead."},
        {"an escaped key is its text", R"({"runDetails":{"\u0061ppID":"A1","workflowID":"W1","runID":1.5}})",
         "typeMismatch at runDetails.runID: Expected a text but found a number instead."},
        {"the first failing element", R"({"apps":{"_0":[{"id":1},{"name":2}]}})",
         "typeMismatch at apps._0.0.id: Expected a text but found a number instead."},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // value_or gives a successful decode an empty error to compare, so that decoding can never
        // supply the expected text.
        const auto failure = decodingFailure<AppRequest>(testCase.text).value_or(CodingError{});
        const auto response = decodingFailure<AppResponse>(testCase.text).value_or(CodingError{});
        // The cases name both request cases and response cases, so the text is decoded both ways
        // and either failure may match.
        EXPECT_TRUE(failure.descriptionText() == testCase.failure || response.descriptionText() == testCase.failure)
            << failure.descriptionText() << "\n" << response.descriptionText();
    }
}

// A repeated record counts with its last text alone: nothing of the first stays.
TEST(CompanionDecoder, RepeatedRecordStartsAfresh) {
    // The first run has a branch and the last has none, so any field carried over from the first
    // would show as a branch.
    const std::string first =
        R"({"id":"R1","runID":"R1","number":1,"appID":"A1","appName":"A","workflowID":"W1","workflowName":"W",)"
        R"("status":"FAILED","branch":"main","isComplete":true})";
    const std::string last =
        R"({"id":"R2","runID":"R2","number":2,"appID":"A1","appName":"A","workflowID":"W1","workflowName":"W",)"
        R"("status":"SUCCEEDED","isComplete":true})";
    const std::string rest = R"(,"createdDate":1,"gitReferenceID":"G","actions":[]})";
    const auto twice = decodeMessage<ServiceBuildRunDetails>(R"({"run":)" + first + R"(,"run":)" + last + rest);
    const auto once = decodeMessage<ServiceBuildRunDetails>(R"({"run":)" + last + rest);
    ASSERT_TRUE(once.has_value()) << once.error().descriptionText();
    // Equality with the single-run decode, together with the missing branch, shows the second
    // record replaced the first entirely.
    EXPECT_EQ(twice, once);
    EXPECT_FALSE(twice->run.branch.has_value());
}

// Nesting costs memory, not stack: a deep value is skipped, and decoding
// fails at the first value of the wrong kind.
TEST(CompanionDecoder, DeepNesting) {
    const std::size_t depth = 200000;
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    // The deep array is a value of the wrong kind, so decoding stops there with the field path
    // rather than descending into it.
    const auto failure = decodingFailure<ServiceRequest>(R"({"echo":{"message":)" + deep + "}}");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, Kind::typeMismatch);
    EXPECT_EQ(failure->path, (std::vector<std::string>{"echo", "message"}));

    // A deep object left open inside a field fails as corrupted data with an empty path: the parse
    // failure wins over the field path.
    const auto unclosed = decodingFailure<ServiceRequest>(R"({"echo":{"message":)" + std::string(depth, '{') + "\"k\":");
    ASSERT_TRUE(unclosed.has_value());
    EXPECT_EQ(unclosed->kind, Kind::dataCorrupted);
    EXPECT_TRUE(unclosed->path.empty());
}

// Variants of a real message that the decoder's shortcuts meet: each byte
// left out in turn, and each member given a wrong-kind twin before it, which
// makes a repeated key whose first value fails.
std::vector<std::string> variantsOf(const std::string& text) {
    std::vector<std::string> variants;
    // Dropping each byte in turn gives text.size() variants, most of them malformed JSON or broken
    // keys.
    for (std::size_t at = 0; at < text.size(); ++at) {
        variants.push_back(text.substr(0, at) + text.substr(at + 1));
    }
    for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
        const auto close = text.find("\":", at + 1);
        // A quote starts a key only right after { or , and only when its next quote is followed by
        // a colon. Keys with escaped quotes or spaces before them are therefore skipped. For
        // {"a":1}, at is 1, close is 3 and the key is "a":, which gives {"a":0,"a":1} and
        // {"a":null,"a":1}.
        if (at > 0 && (text[at - 1] == '{' || text[at - 1] == ',') && close != std::string::npos &&
            text.find('"', at + 1) == close) {
            const std::string key = text.substr(at, close + 2 - at);
            variants.push_back(text.substr(0, at) + key + "0," + text.substr(at));
            variants.push_back(text.substr(0, at) + key + "null," + text.substr(at));
        }
    }
    return variants;
}

// The decoder against the whole-document tree walk it replaced, over the
// fuzz target's seeds and their variants: the same value, or the same
// failure (kind, path and text).
TEST(CompanionDecoder, AgreesWithTheTreeWalkOnVariantsOfRealMessages) {
    const auto seeds = testing::companionSeeds();
    ASSERT_FALSE(seeds.empty());
    std::size_t failures = 0;
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.name);
        // Every seed must name a type, and typeIndex picks which one it is decoded as.
        ASSERT_TRUE(seed.namesType());
        // A templated lambda: visitCompanionType calls it with T bound to the seed's type.
        const auto check = [&]<class T>() {
            for (const auto& text : variantsOf(seed.text())) {
                const auto decoded = decodeMessage<T>(text);
                const auto reference = testing::treeDecodeMessage<T>(text);
                // Decode failures are counted across all seeds, so the final check can show the
                // variants reach the failure paths.
                failures += decoded ? 0 : 1;
                if (decoded.has_value() != reference.has_value() ||
                    (decoded ? !(*decoded == *reference) : !(decoded.error() == reference.error()))) {
                    ADD_FAILURE() << text << "\ndecoder: "
                                  << (decoded ? "a value" : decoded.error().descriptionText()) << "\ntree walk: "
                                  << (reference ? "a value" : reference.error().descriptionText());
                    // Checking stops at this seed's first disagreement, which reports one example
                    // instead of a flood.
                    return;
                }
            }
        };
        testing::visitCompanionType(seed.typeIndex(), check);
    }
    EXPECT_GT(failures, 0u);  // the variants do reach the failures
}

}  // namespace
}  // namespace orvanta
