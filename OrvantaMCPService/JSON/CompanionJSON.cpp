/*
 * Defines the four entry points over the straight-through writer and reader, then instantiates
 * each one explicitly for every supported type through the macro. Tree forms go by way of the wire
 * text: encodeJSON writes the text and parses it into a tree, and decodeJSON writes the tree out
 * as text and reads it with the same strict decoder. Both forms therefore share one set of rules.
 */
#include "OrvantaMCPService/JSON/CompanionJSON.h"

#include "OrvantaMCPService/JSON/CompanionDecoder.h"
#include "OrvantaMCPService/JSON/CompanionEncoder.h"
#include "platform/json/JSONReader.h"
#include "platform/json/JSONText.h"
#include "platform/json/WholeNumber.h"

namespace orvanta {

template <class T>
Expected<std::string, CodingError> encodeMessage(const T& value) {
    // The encoder reports a failure by throwing CodingFailure; by the time it arrives here, each
    // inside() frame it passed through has already added its key to the path.
    try {
        companion::Encoder encoder;
        encoder.write(value);
        return std::move(encoder).take();
    } catch (const companion::CodingFailure& failure) {
        return unexpected(failure.error);
    }
}

template <class T>
Expected<nlohmann::ordered_json, CodingError> encodeJSON(const T& value) {
    auto text = encodeMessage(value);
    if (!text) {
        return unexpected(std::move(text).error());
    }
    // Parsing into ordered_json keeps the keys in the order the writer put them, which is
    // declaration order.
    return nlohmann::ordered_json::parse(*text);  // the writer's own text: always JSON
}

namespace {

// A tree built in code has only its doubles to go by: each whole one is made
// an integer before the tree is written, so its text says what the double does.
nlohmann::json withWholeNumbers(nlohmann::json json) {
    if (json.is_structured()) {
        // Iterating an object visits its values, not its keys, so arrays and objects recurse the
        // same way.
        for (auto& item : json) {
            item = withWholeNumbers(std::move(item));
        }
    } else if (const auto whole = json.is_number_float() ? platform::exactInt64(json) : std::nullopt) {
        json = *whole;
    }
    return json;
}

}  // namespace

template <class T>
Expected<T, CodingError> decodeJSON(const nlohmann::json& json) {
    // withWholeNumbers takes its tree by value, so the caller's json is left as it was.
    return decodeMessage<T>(platform::writeJSON(withWholeNumbers(json)));
}

template <class T>
Expected<void, CodingError> decodeMessage(std::string_view text, T& value) {
    platform::JSONReader reader(text);
    companion::Decoder decoder(reader);
    // The value is read before the rest of the text is checked. Because read always reads past the
    // value, finish() can still report malformed text after a failed value, and that failure wins.
    const bool read = decoder.read(value);
    if (!reader.finish()) {
        return unexpected(CodingError{CodingError::Kind::dataCorrupted, {},
                                      "The given data was not valid JSON: " + platform::jsonSyntaxError(text)});
    }
    // A value failure counts only once the whole text has proved well formed.
    if (!read) {
        return unexpected(decoder.takeError());
    }
    return {};
}

template <class T>
Expected<T, CodingError> decodeMessage(std::string_view text) {
    Expected<T, CodingError> result{T{}};  // decoded where it is returned, never moved
    // On failure, the partly decoded value is replaced by the error.
    if (auto read = decodeMessage(text, *result); !read) {
        result = unexpected(std::move(read).error());
    }
    return result;
}

// The templates are defined only in this file, so a call for a type not listed below has no
// instantiation to link against.
#define ORVANTA_COMPANION_JSON(T)                                                              \
    template Expected<nlohmann::ordered_json, CodingError> encodeJSON<T>(const T&);           \
    template Expected<T, CodingError> decodeJSON<T>(const nlohmann::json&);                   \
    template Expected<std::string, CodingError> encodeMessage<T>(const T&);                   \
    template Expected<T, CodingError> decodeMessage<T>(std::string_view);                     \
    template Expected<void, CodingError> decodeMessage<T>(std::string_view, T&);

ORVANTA_COMPANION_JSON(AppRequest)
ORVANTA_COMPANION_JSON(AppResponse)
ORVANTA_COMPANION_JSON(ServiceRequest)
ORVANTA_COMPANION_JSON(ServiceResponse)
ORVANTA_COMPANION_JSON(ServiceError)
ORVANTA_COMPANION_JSON(ServiceApp)
ORVANTA_COMPANION_JSON(ServiceAppFailure)
ORVANTA_COMPANION_JSON(ServiceWorkflow)
ORVANTA_COMPANION_JSON(ServiceWorkflow::Version)
ORVANTA_COMPANION_JSON(ServiceWorkflowFailure)
ORVANTA_COMPANION_JSON(ServiceWorkflowList)
ORVANTA_COMPANION_JSON(ServiceBuildRun)
ORVANTA_COMPANION_JSON(ServiceBuildRun::Status)
ORVANTA_COMPANION_JSON(ServiceBuildRun::StartReason)
ORVANTA_COMPANION_JSON(ServiceBuildRunDateRange)
ORVANTA_COMPANION_JSON(ServiceBuildRunList)
ORVANTA_COMPANION_JSON(ServiceBuildAction)
ORVANTA_COMPANION_JSON(ServiceBuildAction::ActionType)
ORVANTA_COMPANION_JSON(ServiceBuildAction::IssueCounts)
ORVANTA_COMPANION_JSON(ServiceBuildAction::Artifact)
ORVANTA_COMPANION_JSON(ServiceBuildAction::Artifact::FileType)
ORVANTA_COMPANION_JSON(ServiceBuildRunDetails)
ORVANTA_COMPANION_JSON(ServiceBuildRunDetails::Commit)
ORVANTA_COMPANION_JSON(ServiceConnectionStatus)
ORVANTA_COMPANION_JSON(ServiceConnectionStatus::Credentials)
ORVANTA_COMPANION_JSON(ServiceConnectionStatus::Session)
ORVANTA_COMPANION_JSON(ServiceConnectionStatus::Verification)
ORVANTA_COMPANION_JSON(MCPServerVersion)
ORVANTA_COMPANION_JSON(std::vector<MCPServerVersion>)

#undef ORVANTA_COMPANION_JSON

}  // namespace orvanta
