/*
 * Converts companion values to and from JSON in four forms: wire text written by the companion
 * Encoder, an ordered JSON tree made by reparsing that text, and values decoded from either an
 * existing tree or wire text. Both decode paths meet in decodeTree. It turns a thrown
 * CodingFailure into an unexpected CodingError and tells the Decoder where the tree's numbers came
 * from. The templates are defined here and explicitly instantiated at the end, so only the listed
 * types get these functions from this file.
 */
#include "OrvantaMCPService/CompanionJSON.h"

#include "OrvantaMCPService/CompanionDecoder.h"
#include "OrvantaMCPService/CompanionEncoder.h"
#include "OrvantaMCPService/CompanionTextParser.h"

namespace orvanta {
namespace {

template <class T>
Expected<T, CodingError> decodeTree(const nlohmann::json& json, companion::NumberOrigin origin) {
    try {
        // wireText means the tree came from parseWireText, which already stored exactly integral
        // literals as integers; builtInCode marks trees that code built directly.
        companion::Decoder decoder(origin);
        return decoder.decode<T>(json);
    } catch (const companion::CodingFailure& failure) {
        return unexpected(failure.error);
    } catch (const nlohmann::json::exception& error) {
        // Every kind is checked before it is read, so this is a safety net only.
        return unexpected(CodingError{CodingError::Kind::dataCorrupted, {}, error.what()});
    }
}

}  // namespace

template <class T>
Expected<std::string, CodingError> encodeMessage(const T& value) {
    try {
        companion::Encoder encoder;
        encoder.write(value);
        return std::move(encoder).take();
    } catch (const companion::CodingFailure& failure) {
        // Only CodingFailure is turned into an error here; any other exception from the encoder
        // leaves this function.
        return unexpected(failure.error);
    }
}

template <class T>
Expected<nlohmann::ordered_json, CodingError> encodeJSON(const T& value) {
    auto text = encodeMessage(value);
    if (!text) {
        return unexpected(std::move(text).error());
    }
    // ordered_json keeps keys in the order the encoder wrote them; this reparse uses nlohmann's
    // own parser, not parseWireText.
    return nlohmann::ordered_json::parse(*text);  // the writer's own text: always JSON
}

template <class T>
Expected<T, CodingError> decodeJSON(const nlohmann::json& json) {
    // A tree handed in by code keeps no literal text for its numbers, so it is marked as built in
    // rather than as wire text.
    return decodeTree<T>(json, companion::NumberOrigin::builtInCode);
}

template <class T>
Expected<T, CodingError> decodeMessage(std::string_view text) {
    // Malformed text stops here with a dataCorrupted error, before any decoder is created.
    auto json = companion::parseWireText(text);
    if (!json) {
        return unexpected(std::move(json).error());
    }
    return decodeTree<T>(*json, companion::NumberOrigin::wireText);
}

// Expands to explicit instantiation definitions of all four templates for one type.
#define ORVANTA_COMPANION_JSON(T)                                                              \
    template Expected<nlohmann::ordered_json, CodingError> encodeJSON<T>(const T&);           \
    template Expected<T, CodingError> decodeJSON<T>(const nlohmann::json&);                   \
    template Expected<std::string, CodingError> encodeMessage<T>(const T&);                   \
    template Expected<T, CodingError> decodeMessage<T>(std::string_view);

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
