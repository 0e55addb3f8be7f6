/*
 * Tests how requests and answers travel in a service dictionary. encodePayload writes a value as
 * compact JSON bytes under the single data key "payload", and decodePayload reads that key back as
 * the type asked for. An answer is either a reply to encode or a shared string that was already
 * written, which goes in unchanged. A failed encoding must leave no payload key, and a decoding
 * error must name what is wrong in its message.
 */
#include "OrvantaMCPService/Link/PayloadEnvelope.h"

#include <gtest/gtest.h>

#include "tests/OrvantaMCPService/CompanionTestSupport.h"

namespace orvanta {
namespace {

using platform::ServiceDictionary;

// Builds a dictionary whose only entry is the given text, stored as data rather than as a string,
// under the payload key.
ServiceDictionary withPayload(const std::string& json) {
    ServiceDictionary dictionary;
    dictionary.setData("payload", json);
    return dictionary;
}

TEST(PayloadEnvelopeTests, ARequestIsStoredAsItsCompactJSONData) {
    ServiceDictionary dictionary;
    ASSERT_TRUE(encodePayload(AppRequest::ping(), dictionary).has_value());
    ASSERT_NE(dictionary.data("payload"), nullptr);
    // Ping has no fields, so it encodes as its case key mapped to an empty object.
    EXPECT_EQ(*dictionary.data("payload"), "{\"ping\":{}}");
    EXPECT_EQ(dictionary.values().size(), 1u);
}

TEST(PayloadEnvelopeTests, AnAnswerGoesInAsItsReplyOrAsTheTextWrittenForIt) {
    const AppResponse reply = AppResponse::failure(ServiceError::message("a/b"));
    const auto written = std::make_shared<const std::string>(R"({"ok":{}})");
    struct Case {
        const char* name;
        AppAnswer answer;
        std::string payload;
    };
    // The expected reply text shows associated values under "_0" keys and the slash escaped as \/,
    // while the prewritten answer must come out byte for byte.
    const Case cases[] = {
        {"a reply is written as every reply", reply, R"({"failure":{"_0":{"message":{"_0":"a\/b"}}}})"},
        {"a written answer goes in as it stands", AppAnswer(written), *written},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceDictionary dictionary;
        ASSERT_TRUE(encodePayload(c.answer, dictionary).has_value());
        ASSERT_NE(dictionary.data("payload"), nullptr);
        EXPECT_EQ(*dictionary.data("payload"), c.payload);
        EXPECT_EQ(dictionary.values().size(), 1u);
    }
    ServiceDictionary unwritable;
    // A lone 0xff byte is not valid UTF-8, so the reply cannot be written as JSON and the fresh
    // dictionary must stay without a payload.
    EXPECT_FALSE(encodePayload(AppAnswer(AppResponse::failure(ServiceError::message("\xff"))), unwritable).has_value());
    EXPECT_FALSE(unwritable.contains("payload"));
}

TEST(PayloadEnvelopeTests, AFailedEncodingLeavesTheDictionaryWithoutPayload) {
    ServiceDictionary dictionary;
    // An echo text that is invalid UTF-8 fails the same way for a service request, and the error
    // still carries a message.
    auto encoded = encodePayload(ServiceRequest::echo("\xff\xfe"), dictionary);
    ASSERT_FALSE(encoded.has_value());
    EXPECT_FALSE(encoded.error().message.empty());
    EXPECT_FALSE(dictionary.contains("payload"));
}

TEST(PayloadEnvelopeTests, DecodingFailuresSayWhatIsWrong) {
    ServiceDictionary asText;
    // A payload stored as a string rather than as data counts as missing, the same as having no
    // entry at all.
    asText.setString("payload", "{\"ping\":{}}");
    struct Case {
        const char* name;
        ServiceDictionary dictionary;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no payload", ServiceDictionary(), "XPC message is missing its payload"},
        {"payload as text", asText, "XPC message is missing its payload"},
        {"no case key", withPayload("{}"), "Invalid number of keys found, expected one."},
        {"not JSON", withPayload("{"), "dataCorrupted"},
    };
    for (const auto& testCase : cases) {
        auto decoded = decodePayload<AppRequest>(testCase.dictionary);
        ASSERT_FALSE(decoded.has_value()) << testCase.name;
        // Only a substring is matched, so an error message may wrap the expected words in more
        // context.
        EXPECT_NE(decoded.error().message.find(testCase.expected), std::string::npos)
            << testCase.name << ": " << decoded.error().message;
    }
}

TEST(PayloadEnvelopeTests, ReadersLookAtThePayloadOnly) {
    ServiceDictionary dictionary = withPayload("{\"ok\":{}}");
    // Extra string and data keys are ignored, and the same ok bytes decode as both response types.
    dictionary.setString("other", "ignored");
    dictionary.setData("more", "{}");
    EXPECT_EQ(decodePayload<AppResponse>(dictionary).value(), AppResponse::ok());
    EXPECT_EQ(decodePayload<ServiceResponse>(dictionary).value(), ServiceResponse::ok());

    ServiceDictionary serverInfo;
    ASSERT_TRUE(encodePayload(ServiceResponse::serverInfo("1.2"), serverInfo).has_value());
    // serverInfo exists only as a service response, so the app response decoder rejects it.
    EXPECT_FALSE(decodePayload<AppResponse>(serverInfo).has_value());
    EXPECT_EQ(decodePayload<ServiceResponse>(serverInfo).value(), ServiceResponse::serverInfo("1.2"));
}

}  // namespace
}  // namespace orvanta
