#pragma once
// A reply unwrapped to the case its request expects: the call's failure
// stays itself, and the peer's error (a `failure` reply or an unexpected
// case) becomes ServiceClientError.service.

#include <type_traits>
#include <utility>

#include "OrvantaMCPService/ServiceClientError.h"
#include "platform/Expected.h"

namespace orvanta {

template <class Value>
Expected<Value, ServiceClientError> unwrapValue(Expected<Value, ServiceError> value) {
    if (!value) {
        return unexpected(ServiceClientError::service(std::move(value).error()));
    }
    if constexpr (std::is_void_v<Value>) {
        return {};
    } else {
        return std::move(*value);
    }
}

template <class Value, class Response>
Expected<Value, ServiceClientError> unwrapReply(Expected<Response, ServiceClientError> reply,
                                                Expected<Value, ServiceError> (Response::*expect)() const) {
    if (!reply) {
        return unexpected(std::move(reply).error());
    }
    return unwrapValue(((*reply).*expect)());
}

// As above, moving the value out of the reply rather than copying it.
template <class Value, class Response>
Expected<Value, ServiceClientError> unwrapReply(Expected<Response, ServiceClientError> reply,
                                                Expected<Value, ServiceError> (Response::*expect)() &&) {
    if (!reply) {
        return unexpected(std::move(reply).error());
    }
    return unwrapValue((std::move(*reply).*expect)());
}

}  // namespace orvanta
