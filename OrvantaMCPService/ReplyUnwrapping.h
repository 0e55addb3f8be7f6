#pragma once
// A reply unwrapped to the case its request expects: the call's failure
// stays itself, and the peer's error (a `failure` reply or an unexpected
// case) becomes ServiceClientError.service.

#include <utility>

#include "OrvantaMCPService/ServiceClientError.h"
#include "platform/Expected.h"

namespace orvanta {

template <class Value, class Response>
Expected<Value, ServiceClientError> unwrapReply(Expected<Response, ServiceClientError> reply,
                                                Expected<Value, ServiceError> (Response::*expect)() const) {
    if (!reply) {
        return unexpected(std::move(reply).error());
    }
    auto value = ((*reply).*expect)();
    if (!value) {
        return unexpected(ServiceClientError::service(std::move(value).error()));
    }
    if constexpr (std::is_void_v<Value>) {
        return {};
    } else {
        return std::move(*value);
    }
}

}  // namespace orvanta
