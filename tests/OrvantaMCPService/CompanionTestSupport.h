#pragma once
// Readable test output for companion values, and the wire checks shared by
// the message and record tests.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "OrvantaMCPService/JSON/CompanionJSON.h"
#include "OrvantaMCPService/Records/ServiceClientError.h"

namespace orvanta {

inline void PrintTo(const CodingError& error, std::ostream* out) { *out << error.descriptionText(); }

#define ORVANTA_PRINT_AS_DESCRIPTION(T) \
    inline void PrintTo(const T& value, std::ostream* out) { *out << value.descriptionText(); }
ORVANTA_PRINT_AS_DESCRIPTION(ServiceError)
ORVANTA_PRINT_AS_DESCRIPTION(ServiceClientError)
ORVANTA_PRINT_AS_DESCRIPTION(ServiceRequest)
ORVANTA_PRINT_AS_DESCRIPTION(ServiceResponse)
ORVANTA_PRINT_AS_DESCRIPTION(AppRequest)
ORVANTA_PRINT_AS_DESCRIPTION(AppResponse)
#undef ORVANTA_PRINT_AS_DESCRIPTION

#define ORVANTA_PRINT_AS_JSON(T)                                                      \
    inline void PrintTo(const T& value, std::ostream* out) {                          \
        auto text = encodeMessage(value);                                             \
        *out << (text ? *text : "<unencodable: " + text.error().descriptionText() + ">"); \
    }
ORVANTA_PRINT_AS_JSON(ServiceApp)
ORVANTA_PRINT_AS_JSON(ServiceWorkflow)
ORVANTA_PRINT_AS_JSON(ServiceWorkflowList)
ORVANTA_PRINT_AS_JSON(ServiceBuildRun)
ORVANTA_PRINT_AS_JSON(ServiceBuildRunList)
ORVANTA_PRINT_AS_JSON(ServiceBuildAction)
ORVANTA_PRINT_AS_JSON(ServiceBuildRunDetails)
ORVANTA_PRINT_AS_JSON(ServiceConnectionStatus)
#undef ORVANTA_PRINT_AS_JSON

template <class T, class E>
void PrintTo(const Expected<T, E>& result, std::ostream* out) {
    if (!result.has_value()) {
        *out << "failure: " << ::testing::PrintToString(result.error());
    } else if constexpr (std::is_void_v<T>) {
        *out << "success";
    } else {
        *out << ::testing::PrintToString(*result);
    }
}

namespace testing_support {

// A value and its exact wire text.
template <class T>
struct WireExample {
    std::string name;
    T value;
    std::string json;
};

// Encoding gives the text byte for byte, and decoding the text gives the value.
template <class T>
void expectWireRoundTrips(const std::vector<WireExample<T>>& examples) {
    for (const auto& example : examples) {
        SCOPED_TRACE(example.name);
        auto text = encodeMessage(example.value);
        ASSERT_TRUE(text.has_value()) << text.error().descriptionText();
        EXPECT_EQ(*text, example.json);
        auto decoded = decodeMessage<T>(example.json);
        ASSERT_TRUE(decoded.has_value()) << decoded.error().descriptionText();
        EXPECT_EQ(*decoded, example.value);
    }
}

// The failure of decoding `text` as T, or nothing when it decodes.
template <class T>
std::optional<CodingError> decodingFailure(std::string_view text) {
    auto decoded = decodeMessage<T>(text);
    if (decoded) {
        return std::nullopt;
    }
    return decoded.error();
}

// 2025-06-01T12:00:00Z and friends, as seconds since 2001-01-01T00:00:00Z.
inline Date date(double seconds) { return Date{seconds}; }

}  // namespace testing_support
}  // namespace orvanta
