#pragma once
// The envelope of every message on the local service: one JSON document (the
// companion JSON of CompanionJSON.h) as data under the key "payload". Readers
// look at "payload" only; other keys are ignored.
//
// Supported M: ServiceRequest, ServiceResponse, AppRequest, AppResponse.

#include <string_view>

#include "OrvantaMCPService/Link/AppRequestHandling.h"
#include "OrvantaMCPService/Records/ServiceRemoteError.h"
#include "platform/Expected.h"
#include "platform/service/ServiceDictionary.h"

namespace orvanta {

inline constexpr std::string_view payloadKey = "payload";

// Writes `message` under "payload". On failure (the writer's localized
// description) the dictionary is left unchanged.
template <class M>
[[nodiscard]] Expected<void, ServiceRemoteError> encodePayload(const M& message, platform::ServiceDictionary& into);
// An answer written ahead goes in as it stands.
[[nodiscard]] Expected<void, ServiceRemoteError> encodePayload(const AppAnswer& answer,
                                                               platform::ServiceDictionary& into);

// Reads an M from "payload": "XPC message is missing its payload" when there
// is no data there, else the decoding failure's full description text.
template <class M>
[[nodiscard]] Expected<M, ServiceRemoteError> decodePayload(const platform::ServiceDictionary& from);

}  // namespace orvanta
