// Wire form of the four message enumerations and ServiceError: exact texts,
// the one-key rule, ignored keys and the failures that reject a message.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/OrvantaMCPService/CompanionTestSupport.h"

namespace orvanta {
namespace {

using testing_support::decodingFailure;
using testing_support::expectWireRoundTrips;
using testing_support::WireExample;
using Kind = CodingError::Kind;

// Each row gives a case name, the value built by the type's factory, and the exact JSON text. A
// case with no values is still written as a key with an empty object. The setHTTPPort(0) row shows
// that the coder does not check the port's range; only the shape of the message matters here.
TEST(CompanionMessageJSON, ServiceRequestExamples) {
    expectWireRoundTrips<ServiceRequest>({
        {"ping", ServiceRequest::ping(), R"({"ping":{}})"},
        {"registerApp", ServiceRequest::registerApp(), R"({"registerApp":{}})"},
        {"serverInfo", ServiceRequest::serverInfo(), R"({"serverInfo":{}})"},
        {"echo", ServiceRequest::echo("hello"), R"({"echo":{"message":"hello"}})"},
        {"echo empty", ServiceRequest::echo(""), R"({"echo":{"message":""}})"},
        {"httpEndpoint", ServiceRequest::httpEndpoint(), R"({"httpEndpoint":{}})"},
        {"setHTTPPort", ServiceRequest::setHTTPPort(9000), R"({"setHTTPPort":{"port":9000}})"},
        {"setHTTPPort out of range is still a message", ServiceRequest::setHTTPPort(0),
         R"({"setHTTPPort":{"port":0}})"},
    });
}

// An unlabelled associated value sits under the key "_0". A failure reply therefore nests the
// ServiceError's own one-key object under failure._0, which is why its text holds two "_0" levels.
// The labelled httpEndpoint fields are written in the order port, then didFallBack.
TEST(CompanionMessageJSON, ServiceResponseExamples) {
    expectWireRoundTrips<ServiceResponse>({
        {"ok", ServiceResponse::ok(), R"({"ok":{}})"},
        {"serverInfo", ServiceResponse::serverInfo("1.2"), R"({"serverInfo":{"version":"1.2"}})"},
        {"echo", ServiceResponse::echo("hello"), R"({"echo":{"message":"hello"}})"},
        {"httpEndpoint", ServiceResponse::httpEndpoint(8723, false),
         R"({"httpEndpoint":{"port":8723,"didFallBack":false}})"},
        {"failure", ServiceResponse::failure(ServiceError::message("The MCP endpoint isn't listening.")),
         R"({"failure":{"_0":{"message":{"_0":"The MCP endpoint isn't listening."}}}})"},
    });
}

// A case with one unlabelled text puts it under "_0", as unsupportedRequest("ping") shows.
// signedOut and locked carry nothing and are written as empty objects.
TEST(CompanionMessageJSON, ServiceErrorExamples) {
    expectWireRoundTrips<ServiceError>({
        {"message", ServiceError::message("The MCP endpoint isn't listening."),
         R"({"message":{"_0":"The MCP endpoint isn't listening."}})"},
        {"unsupportedRequest", ServiceError::unsupportedRequest("ping"), R"({"unsupportedRequest":{"_0":"ping"}})"},
        {"signedOut", ServiceError::signedOut(), R"({"signedOut":{}})"},
        {"locked", ServiceError::locked(), R"({"locked":{}})"},
        {"appUnavailable", ServiceError::appUnavailable("Orvanta isn't running"),
         R"({"appUnavailable":{"_0":"Orvanta isn't running"}})"},
    });
}

// The alias R only shortens the rows. An R directly followed by a quote still starts a raw string
// literal, so the two uses do not clash.
TEST(CompanionMessageJSON, AppRequestExamples) {
    using R = ServiceBuildRunDateRange;
    // An absent optional such as appID or workflowID is left out of the text, not written as null,
    // so workflows(nullopt) becomes an empty object. The date range is written as the text name of
    // its case.
    expectWireRoundTrips<AppRequest>({
        {"ping", AppRequest::ping(), R"({"ping":{}})"},
        {"apps", AppRequest::apps(), R"({"apps":{}})"},
        {"workflows of every app", AppRequest::workflows(std::nullopt), R"({"workflows":{}})"},
        {"workflows of one app", AppRequest::workflows("123"), R"({"workflows":{"appID":"123"}})"},
        {"runs today", AppRequest::runs("123", std::nullopt, R::today), R"({"runs":{"appID":"123","dateRange":"today"}})"},
        {"runs last week", AppRequest::runs("123", std::nullopt, R::lastWeek),
         R"({"runs":{"appID":"123","dateRange":"lastWeek"}})"},
        {"runs of one workflow", AppRequest::runs("123", "W1", R::lastThreeMonths),
         R"({"runs":{"appID":"123","workflowID":"W1","dateRange":"lastThreeMonths"}})"},
        {"runDetails", AppRequest::runDetails("123", "W1", "R1"),
         R"({"runDetails":{"appID":"123","workflowID":"W1","runID":"R1"}})"},
        {"connectionStatus without probe", AppRequest::connectionStatus(false),
         R"({"connectionStatus":{"verify":false}})"},
        {"connectionStatus with probe", AppRequest::connectionStatus(true), R"({"connectionStatus":{"verify":true}})"},
    });
}

// Lists inside replies sit under "_0", and empty lists are still written as []. Both absent
// optionals of the connection status are omitted.
TEST(CompanionMessageJSON, AppResponseExamples) {
    expectWireRoundTrips<AppResponse>({
        {"ok", AppResponse::ok(), R"({"ok":{}})"},
        {"no apps", AppResponse::apps({}), R"({"apps":{"_0":[]}})"},
        {"no workflows", AppResponse::workflows({}), R"({"workflows":{"_0":{"workflows":[],"failures":[]}}})"},
        {"no runs", AppResponse::runs({}), R"({"runs":{"_0":{"runs":[],"failures":[]}}})"},
        {"signed out", AppResponse::failure(ServiceError::signedOut()), R"({"failure":{"_0":{"signedOut":{}}}})"},
        {"locked", AppResponse::failure(ServiceError::locked()), R"({"failure":{"_0":{"locked":{}}}})"},
        {"connection status", AppResponse::connectionStatus({ServiceConnectionStatus::Session::signedOut, std::nullopt,
                                                             ServiceConnectionStatus::Verification::notRequested,
                                                             std::nullopt}),
         R"({"connectionStatus":{"_0":{"session":"signedOut","verification":"notRequested"}}})"},
    });
}

// Keys that name no case, and values inside a case without values, are ignored.
TEST(CompanionMessageJSON, IgnoredKeysDecode) {
    // An extra key that names no ServiceResponse case does not count against the one-key rule.
    EXPECT_EQ(decodeMessage<ServiceResponse>(R"({"ok":{},"trace":"abc"})"), ServiceResponse::ok());
    // ping is not a ServiceResponse case, so only ok counts toward the one-key rule. Compare the
    // "two case keys" row below, where ok and echo together are rejected.
    EXPECT_EQ(decodeMessage<ServiceResponse>(R"({"ok":{},"ping":{}})"), ServiceResponse::ok());
    // Values inside a case that has no fields are skipped rather than checked.
    EXPECT_EQ(decodeMessage<AppRequest>(R"({"ping":{"x":1}})"), AppRequest::ping());
    EXPECT_EQ(decodeMessage<ServiceError>(R"({"locked":{},"note":"x"})"), ServiceError::locked());
    // locked has no unlabelled value, so the "_0" inside it is ignored rather than treated as an
    // error.
    EXPECT_EQ(decodeMessage<ServiceError>(R"({"locked":{"_0":"x"}})"), ServiceError::locked());
    // An explicit null for an optional field reads the same as a missing key.
    EXPECT_EQ(decodeMessage<AppRequest>(R"({"workflows":{"appID":null}})"), AppRequest::workflows(std::nullopt));
    // appID is optional in a runs request too, even though the encoding examples always give it;
    // only dateRange is required.
    EXPECT_EQ(decodeMessage<AppRequest>(R"({"runs":{"appID":null,"dateRange":"today"}})"),
              AppRequest::runs(std::nullopt, std::nullopt, ServiceBuildRunDateRange::today));
    // lastYear is a date range that none of the encoding rows use. The extra array inside the case
    // is ignored.
    EXPECT_EQ(decodeMessage<AppRequest>(R"({"runs":{"dateRange":"lastYear","extra":[1,2]}})"),
              AppRequest::runs(std::nullopt, std::nullopt, ServiceBuildRunDateRange::lastYear));
    // Whitespace around the tokens is allowed, and the escaped slash decodes to a plain "/".
    EXPECT_EQ(decodeMessage<ServiceRequest>(R"( {"echo" : {"message":"a\/b"}} )"), ServiceRequest::echo("a/b"));
    // A reply's case read as the other reply type, where both know it.
    EXPECT_EQ(decodeMessage<AppResponse>(R"({"ok":{}})"), AppResponse::ok());
}

// One row of the rejection table: the decoder to use, the input text, and the kind, key path and
// description that the failure must carry.
struct RejectedMessage {
    std::string name;
    // The decoder returns the failure, or an empty optional when the text decodes, which the
    // loop's assertion treats as a failed row.
    std::function<std::optional<CodingError>(std::string_view)> decode;
    std::string text;
    Kind kind;
    // Keys from the top down to the failing value, with array indices written as decimal text, as
    // in apps._0.0. An empty path means the top level.
    std::vector<std::string> path;
    std::string description;  // empty: any wording
};

TEST(CompanionMessageJSON, RejectedMessages) {
    // Each decodingFailure instantiation is kept under a short name so that a row can name its
    // decoder; each one is stored in that row's std::function.
    const auto appRequest = decodingFailure<AppRequest>;
    const auto appResponse = decodingFailure<AppResponse>;
    const auto serviceRequest = decodingFailure<ServiceRequest>;
    const auto serviceResponse = decodingFailure<ServiceResponse>;
    const auto serviceError = decodingFailure<ServiceError>;
    // The exact wording that every one-key violation must report.
    const std::string oneKey = "Invalid number of keys found, expected one.";

    // Case keys match only in exact letter case, so "Locked" counts as zero case keys. A null case
    // value is valueNotFound, while text or an array is typeMismatch. Failures in the text itself
    // (not JSON, empty, ill-formed UTF-8, trailing text) have an empty path. The nested status
    // "succeeded" fails because run statuses are written in upper case.
    const std::vector<RejectedMessage> cases = {
        {"no case key", serviceResponse, "{}", Kind::typeMismatch, {}, oneKey},
        {"two case keys", serviceResponse, R"({"ok":{},"echo":{"message":"x"}})", Kind::typeMismatch, {}, oneKey},
        {"two request keys", serviceRequest, R"({"registerApp":{},"ping":{}})", Kind::typeMismatch, {}, oneKey},
        {"two error keys", serviceError, R"({"locked":{},"signedOut":{}})", Kind::typeMismatch, {}, oneKey},
        {"case key in other letter case", serviceError, R"({"Locked":{}})", Kind::typeMismatch, {}, oneKey},
        {"one-key rule inside failure", appResponse, R"({"failure":{"_0":{}}})", Kind::typeMismatch,
         {"failure", "_0"}, oneKey},
        {"not an object", appResponse, "[]", Kind::typeMismatch, {}, ""},
        {"case value null", appRequest, R"({"ping":null})", Kind::valueNotFound, {"ping"}, ""},
        {"case value a text", appRequest, R"({"ping":"x"})", Kind::typeMismatch, {"ping"}, ""},
        {"case value an array", serviceError, R"({"locked":[]})", Kind::typeMismatch, {"locked"}, ""},
        {"unlabelled value missing", serviceError, R"({"message":{}})", Kind::keyNotFound, {"message", "_0"}, ""},
        {"unlabelled value null", serviceError, R"({"message":{"_0":null}})", Kind::valueNotFound,
         {"message", "_0"}, ""},
        {"unlabelled value a number", serviceError, R"({"message":{"_0":5}})", Kind::typeMismatch,
         {"message", "_0"}, ""},
        {"date range missing", appRequest, R"({"runs":{"appID":"1"}})", Kind::keyNotFound, {"runs", "dateRange"}, ""},
        {"date range naming no case", appRequest, R"({"runs":{"dateRange":"lastDecade"}})", Kind::dataCorrupted,
         {"runs", "dateRange"}, ""},
        {"date range in other letter case", appRequest, R"({"runs":{"dateRange":"Today"}})", Kind::dataCorrupted,
         {"runs", "dateRange"}, ""},
        {"optional of the wrong kind", appRequest, R"({"workflows":{"appID":123}})", Kind::typeMismatch,
         {"workflows", "appID"}, ""},
        {"runID missing", appRequest, R"({"runDetails":{"appID":"123","workflowID":"W1"}})", Kind::keyNotFound,
         {"runDetails", "runID"}, ""},
        {"verify as a number", appRequest, R"({"connectionStatus":{"verify":1}})", Kind::typeMismatch,
         {"connectionStatus", "verify"}, ""},
        {"verify missing", appRequest, R"({"connectionStatus":{}})", Kind::keyNotFound,
         {"connectionStatus", "verify"}, ""},
        {"port missing", serviceRequest, R"({"setHTTPPort":{}})", Kind::keyNotFound, {"setHTTPPort", "port"}, ""},
        {"port as a text", serviceRequest, R"({"setHTTPPort":{"port":"9000"}})", Kind::typeMismatch,
         {"setHTTPPort", "port"}, ""},
        {"port with a fraction", serviceRequest, R"({"setHTTPPort":{"port":90.5}})", Kind::dataCorrupted,
         {"setHTTPPort", "port"}, ""},
        {"didFallBack missing", serviceResponse, R"({"httpEndpoint":{"port":8723}})", Kind::keyNotFound,
         {"httpEndpoint", "didFallBack"}, ""},
        {"apps without _0", appResponse, R"({"apps":{}})", Kind::keyNotFound, {"apps", "_0"}, ""},
        {"apps element null", appResponse, R"({"apps":{"_0":[null]}})", Kind::valueNotFound, {"apps", "_0", "0"}, ""},
        {"nested raw value naming no case", appResponse,
         R"({"runs":{"_0":{"runs":[{"id":"A1\/W1\/R1","runID":"R1","appID":"A1","appName":"Sample","workflowID":"W1","workflowName":"Release","status":"succeeded","isComplete":true}],"failures":[]}}})",
         Kind::dataCorrupted, {"runs", "_0", "runs", "0", "status"}, ""},
        {"not JSON", appResponse, R"({"ok":)", Kind::dataCorrupted, {}, ""},
        {"empty text", appResponse, "", Kind::dataCorrupted, {}, ""},
        {"ill-formed UTF-8", serviceRequest, "{\"echo\":{\"message\":\"\xff\"}}", Kind::dataCorrupted, {}, ""},
        {"trailing text", serviceRequest, R"({"ping":{}} x)", Kind::dataCorrupted, {}, ""},
    };
    // Rows run in table order inside one test body.
    for (const auto& testCase : cases) {
        // The row's name is attached to every failure message raised while the row runs.
        SCOPED_TRACE(testCase.name);
        const auto failure = testCase.decode(testCase.text);
        // ASSERT returns from the whole test body. A row that unexpectedly decodes therefore stops
        // every row after it from being checked.
        ASSERT_TRUE(failure.has_value());
        // The failure's own description text is printed next to a mismatched kind or path to help
        // diagnose the row.
        EXPECT_EQ(failure->kind, testCase.kind) << failure->descriptionText();
        EXPECT_EQ(failure->path, testCase.path) << failure->descriptionText();
        // An empty expected description accepts any wording, but the failure must still give some.
        if (!testCase.description.empty()) {
            EXPECT_EQ(failure->description, testCase.description);
        } else {
            EXPECT_FALSE(failure->description.empty());
        }
    }
}

TEST(CompanionMessageJSON, FailureDescriptionTextNamesKindPathAndReason) {
    // The failure value holds two case keys, so the one-key rule is broken two levels down, inside
    // failure._0.
    const auto failure = decodingFailure<AppResponse>(R"({"failure":{"_0":{"locked":{},"signedOut":{}}}})");
    ASSERT_TRUE(failure.has_value());
    // descriptionText joins the kind, the path with dots, and the reason, in that order.
    EXPECT_EQ(failure->descriptionText(),
              "typeMismatch at failure._0: Invalid number of keys found, expected one.");
    // An empty path is written as "the top level". The dereference relies on "{}" always failing
    // to decode.
    EXPECT_EQ(decodingFailure<ServiceResponse>("{}")->descriptionText(),
              "typeMismatch at the top level: Invalid number of keys found, expected one.");
}

// A whole number needs an exact 64-bit signed value, judged on the literal:
// nlohmann alone would truncate 42.5, read true as 1 and keep 2^63 as an
// unsigned value, and a double would round 12345678901234567.5 to a whole
// number and -9223372036854775809 to -2^63.
TEST(CompanionMessageJSON, WholeNumberReading) {
    // An expected value of nullopt means the port must be rejected.
    struct Case {
        std::string port;
        std::optional<std::int64_t> expected;
    };
    // Worked examples: 4200E-2 and 0.042e+3 both reduce to exactly 42. 9007199254740993.0 is
    // 2^53+1, which no double holds, yet it is accepted exactly. -9223372036854776000 is 192 below
    // INT64_MIN and is rejected. 1.99999999999999999999 has a fraction in its literal, so it is
    // rejected even though a double would round it to 2.
    const std::vector<Case> cases = {
        {"42", 42},
        {"42.0", 42},
        {"1e2", 100},
        {"4.2e1", 42},
        {"4200E-2", 42},
        {"0.042e+3", 42},
        {"-0.0", 0},
        {"-7", -7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807.0", INT64_MAX},  // the double would be 2^63
        {"-9.223372036854775808e18", INT64_MIN},
        {"9.2233720368547758e18", 9223372036854775800},
        {"9007199254740993.0", 9007199254740993},
        {"42.5", std::nullopt},
        {"1e-1", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"-9223372036854776000", std::nullopt},
        {"12345678901234567.5", std::nullopt},
        {"4503599627370497.5", std::nullopt},
        {"1.99999999999999999999", std::nullopt},
        {"true", std::nullopt},
        {"\"42\"", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"9223372036854775807.5", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"1e19", std::nullopt},
        {"-1e19", std::nullopt},
        {"1e400", std::nullopt},
        {"1e-400", std::nullopt},
        {"null", std::nullopt},
        {"[]", std::nullopt},
    };
    // Each literal is spliced into the port field, so a row's text is also checked for well-formed
    // JSON.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.port);
        const auto decoded = decodeMessage<ServiceRequest>(R"({"setHTTPPort":{"port":)" + testCase.port + "}}");
        if (testCase.expected) {
            // decodeMessage gives either the value or an error, whose text is shown if a row that
            // should succeed fails.
            ASSERT_TRUE(decoded.has_value()) << decoded.error().descriptionText();
            EXPECT_EQ(*decoded, ServiceRequest::setHTTPPort(*testCase.expected));
        } else {
            EXPECT_FALSE(decoded.has_value());
        }
    }
}

// Numbers that are not whole fail as data, at the field; a number too large
// for a double fails the text itself.
TEST(CompanionMessageJSON, WholeNumberFailureKinds) {
    // Each of these literals is valid JSON but no exact int64. The failure therefore belongs to
    // the data, at the port key.
    for (const std::string port : {"-9223372036854775809", "12345678901234567.5", "9007199254740993.5"}) {
        SCOPED_TRACE(port);
        const auto failure = decodingFailure<ServiceRequest>(R"({"setHTTPPort":{"port":)" + port + "}}");
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind, Kind::dataCorrupted);
        EXPECT_EQ(failure->path, (std::vector<std::string>{"setHTTPPort", "port"}));
    }
    const auto tooLarge = decodingFailure<ServiceRequest>(R"({"setHTTPPort":{"port":1e400}})");
    ASSERT_TRUE(tooLarge.has_value());
    EXPECT_EQ(tooLarge->kind, Kind::dataCorrupted);
    // The path is empty because the parser fails before any key is reached.
    EXPECT_TRUE(tooLarge->path.empty());
}

// A tree built in code has only its doubles: a finite one with no fraction
// that fits counts as whole.
TEST(CompanionMessageJSON, WholeNumberReadingFromATreeBuiltInCode) {
    // port is a double here, so the source literal is rounded by the C++ compiler before the
    // decoder sees it.
    struct Case {
        double port;
        std::optional<std::int64_t> expected;
    };
    // 9223372036854775808.0 is 2^63, one past INT64_MAX, so it does not fit. -2^63 fits exactly,
    // and infinity has no whole value.
    const std::vector<Case> cases = {
        {42.0, 42},
        {-0.0, 0},
        {12345678901234567.5, 12345678901234568},  // already rounded when the double was made
        {-9223372036854775808.0, INT64_MIN},
        {42.5, std::nullopt},
        {9223372036854775808.0, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.port);
        // The nested braced lists build an object whose port holds a float number, never an
        // integer node.
        const nlohmann::json tree = {{"setHTTPPort", {{"port", testCase.port}}}};
        // This guards that the float branch of the reader is the one under test.
        ASSERT_TRUE(tree["setHTTPPort"]["port"].is_number_float());
        // decodeJSON starts from a tree, so there is no literal to inspect and only the double is
        // judged.
        const auto decoded = decodeJSON<ServiceRequest>(tree);
        if (testCase.expected) {
            ASSERT_TRUE(decoded.has_value()) << decoded.error().descriptionText();
            EXPECT_EQ(*decoded, ServiceRequest::setHTTPPort(*testCase.expected));
        } else {
            EXPECT_FALSE(decoded.has_value());
        }
    }
}

TEST(CompanionMessageJSON, BooleanAndTextReading) {
    // verify accepts only JSON true or false. Numbers, a quoted "true", null and objects all fail.
    for (const std::string verify : {"0", "1", "\"true\"", "null", "{}"}) {
        SCOPED_TRACE(verify);
        EXPECT_FALSE(decodeMessage<AppRequest>(R"({"connectionStatus":{"verify":)" + verify + "}}").has_value());
    }
    // message accepts only a JSON string. A number, a boolean, an array or an object is not turned
    // into text.
    for (const std::string message : {"1", "true", "[]", "{}"}) {
        SCOPED_TRACE(message);
        EXPECT_FALSE(decodeMessage<ServiceRequest>(R"({"echo":{"message":)" + message + "}}").has_value());
    }
}

// Slashes are escaped on the wire; quotes, backslashes and control
// characters as JSON requires; other characters are written as they are.
TEST(CompanionMessageJSON, TextEscaping) {
    expectWireRoundTrips<ServiceRequest>({
        {"slash", ServiceRequest::echo("a/b//c"), R"({"echo":{"message":"a\/b\/\/c"}})"},
        {"quote and backslash", ServiceRequest::echo("say \"hi\" \\ / \\/"),
         R"({"echo":{"message":"say \"hi\" \\ \/ \\\/"}})"},
        {"control characters", ServiceRequest::echo("a\nb\tc\x01"), R"({"echo":{"message":"a\nb\tc\u0001"}})"},
        {"non-ASCII", ServiceRequest::echo("Café Zürich — ✓"), R"({"echo":{"message":"Café Zürich — ✓"}})"},
    });
    EXPECT_EQ(decodeMessage<ServiceRequest>(R"({"echo":{"message":"\u00e9\ud83d\ude00"}})"),
              ServiceRequest::echo("é😀"));
}

TEST(CompanionMessageJSON, TextThatIsNotUTF8FailsToEncode) {
    // Each suffix is a byte sequence that is not well-formed UTF-8.
    for (const std::string& bad : {std::string("\xff"), std::string("\xc3"), std::string("\xc0\xaf"),
                                  std::string("\xed\xa0\x80"), std::string("\xf4\x90\x80\x80")}) {
        // The bad bytes follow the valid "app", so the whole text must be checked, not just its
        // start.
        const auto encoded = encodeMessage(AppRequest::workflows("app" + bad));
        ASSERT_FALSE(encoded.has_value());
        // Failure to encode is reported as invalidValue, with the path of the field holding the
        // text.
        EXPECT_EQ(encoded.error().kind, Kind::invalidValue);
        EXPECT_EQ(encoded.error().path, (std::vector<std::string>{"workflows", "appID"}));
        // Building a tree is refused too, not only writing the text.
        EXPECT_FALSE(encodeJSON(AppRequest::workflows("app" + bad)).has_value());
    }
}

TEST(CompanionMessageJSON, EncodeJSONKeepsDeclarationOrder) {
    // Alphabetical order would put dateRange before workflowID. The dump shows that the tree keeps
    // the order of the fields as encoded.
    const auto json = encodeJSON(AppRequest::runs("1", "2", ServiceBuildRunDateRange::lastMonth));
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(json->dump(), R"({"runs":{"appID":"1","workflowID":"2","dateRange":"lastMonth"}})");
    // decodeJSON reads a tree in any key order.
    const auto tree = nlohmann::json::parse(R"({"runs":{"dateRange":"lastMonth","workflowID":"2","appID":"1"}})");
    // The reversed key order must decode to the same request.
    EXPECT_EQ(decodeJSON<AppRequest>(tree), AppRequest::runs("1", "2", ServiceBuildRunDateRange::lastMonth));
}

TEST(CompanionMessageJSON, RawValueEnumerationsOnTheirOwn) {
    // A raw-value enumeration encodes at the top level as a bare JSON string, not inside an
    // object.
    EXPECT_EQ(encodeMessage(ServiceBuildRunDateRange::lastThreeMonths), std::string(R"("lastThreeMonths")"));
    EXPECT_EQ(decodeMessage<ServiceBuildRunDateRange>(R"("lastYear")"), ServiceBuildRunDateRange::lastYear);
    // Raw values match only in exact letter case.
    EXPECT_FALSE(decodeMessage<ServiceBuildRunDateRange>(R"("lastyear")").has_value());
    // A leading space inside the string is not trimmed, so " lastYear" names no case.
    EXPECT_FALSE(decodeMessage<ServiceBuildRunDateRange>(R"(" lastYear")").has_value());
}

}  // namespace
}  // namespace orvanta
