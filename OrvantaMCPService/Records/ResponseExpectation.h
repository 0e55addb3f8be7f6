#pragma once
// The one unwrapping rule of both reply enumerations: the expected case gives
// its values, `failure` gives its error unchanged, and any other case becomes
// a `message` that names what arrived. A call's reply is then unwrapped to
// that case: the call's failure stays itself, and the peer's error becomes
// ServiceClientError.service.

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "OrvantaMCPService/Records/ServiceClientError.h"
#include "OrvantaMCPService/Records/ServiceError.h"
#include "platform/Expected.h"

namespace orvanta::companion {

template <class Case, class Response>
[[nodiscard]] Expected<const Case*, ServiceError> expectCase(const Response& response, std::string_view expectedName) {
    if (const auto* expected = std::get_if<Case>(&response.value)) {
        return expected;
    }
    if (const auto* failure = std::get_if<typename Response::Failure>(&response.value)) {
        return unexpected(failure->error);
    }
    return unexpected(ServiceError::message("Expected a " + std::string(expectedName) + " response but received " +
                                            response.descriptionText()));
}

// The expected case's value: moved out of a response given as an rvalue,
// copied out of any other.
template <class Case, class Value, class Response>
[[nodiscard]] Expected<Value, ServiceError> expectValue(Response&& response, std::string_view expectedName,
                                                        Value Case::*member) {
    if (auto found = expectCase<Case>(response, expectedName); !found) {
        return unexpected(std::move(found).error());
    }
    return std::get<Case>(std::forward<Response>(response).value).*member;
}

// The expected case, when it has no values.
template <class Case, class Response>
[[nodiscard]] Expected<void, ServiceError> expectEmpty(const Response& response, std::string_view expectedName) {
    if (auto found = expectCase<Case>(response, expectedName); !found) {
        return unexpected(std::move(found).error());
    }
    return {};
}

}  // namespace orvanta::companion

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
Expected<Value, ServiceClientError> unwrapReply(Expected<Response, ServiceClientError>&& reply,
                                                Expected<Value, ServiceError> (Response::*expect)() &&) {
    if (!reply) {
        return unexpected(std::move(reply).error());
    }
    return unwrapValue((std::move(*reply).*expect)());
}

}  // namespace orvanta
