/*
 * Writes and reads the JSON payload of service messages. The templates are instantiated below for
 * the four message types, so only those link. AppAnswer has its own overload: an answer already
 * written as text goes in unchanged, otherwise its AppResponse is encoded.
 */
#include "OrvantaMCPService/Link/PayloadEnvelope.h"

#include "OrvantaMCPService/JSON/CompanionJSON.h"

namespace orvanta {

template <class M>
Expected<void, ServiceRemoteError> encodePayload(const M& message, platform::ServiceDictionary& into) {
    // The dictionary is touched only after encoding succeeds, so a failure leaves it unchanged.
    auto text = encodeMessage(message);
    if (!text) {
        return unexpected(ServiceRemoteError{text.error().localizedDescription()});
    }
    into.setData(std::string(payloadKey), std::move(*text));
    return {};
}

Expected<void, ServiceRemoteError> encodePayload(const AppAnswer& answer, platform::ServiceDictionary& into) {
    // An answer already written is copied in as it stands, with no second encoding.
    if (const auto* written = std::get_if<std::shared_ptr<const std::string>>(&answer.value)) {
        into.setData(std::string(payloadKey), **written);
        return {};
    }
    return encodePayload(std::get<AppResponse>(answer.value), into);
}

template <class M>
Expected<M, ServiceRemoteError> decodePayload(const platform::ServiceDictionary& from) {
    Expected<M, ServiceRemoteError> result{M{}};  // decoded where it is returned, never moved
    if (const std::string* bytes = from.data(payloadKey); bytes == nullptr) {
        result = unexpected(ServiceRemoteError{"XPC message is missing its payload"});
    } else if (auto read = decodeMessage(*bytes, *result); !read) {
        result = unexpected(ServiceRemoteError{read.error().descriptionText()});
    }
    return result;
}

#define ORVANTA_PAYLOAD(M)                                                                          \
    template Expected<void, ServiceRemoteError> encodePayload<M>(const M&, platform::ServiceDictionary&); \
    template Expected<M, ServiceRemoteError> decodePayload<M>(const platform::ServiceDictionary&);

// These four explicit instantiations are the only ones; any other M has no definition to link
// against.
ORVANTA_PAYLOAD(ServiceRequest)
ORVANTA_PAYLOAD(ServiceResponse)
ORVANTA_PAYLOAD(AppRequest)
ORVANTA_PAYLOAD(AppResponse)

#undef ORVANTA_PAYLOAD

}  // namespace orvanta
