/*
 * Models the server's replies as one variant with a factory per case. `expect…` accessors turn a
 * reply into the value its request wants or into a ServiceError, and a case name and description
 * serve logging. `Failure` carries the peer's ServiceError, which the accessors pass through as it
 * is. Empty cases are empty structs so that equality can be defaulted throughout.
 */
#pragma once
// The server application's replies to the companion application.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "OrvantaMCPService/Records/ServiceError.h"
#include "platform/Expected.h"

namespace orvanta {

struct ServiceResponse {
    struct Ok {
        friend bool operator==(const Ok&, const Ok&) = default;
    };
    struct ServerInfo {
        std::string version;
        friend bool operator==(const ServerInfo&, const ServerInfo&) = default;
    };
    struct Echo {
        std::string message;
        friend bool operator==(const Echo&, const Echo&) = default;
    };
    struct HTTPEndpoint {
        std::int64_t port = 0;
        bool didFallBack = false;
        friend bool operator==(const HTTPEndpoint&, const HTTPEndpoint&) = default;
    };
    // The only case whose error the `expect…` accessors return without building a new message.
    struct Failure {
        ServiceError error;
        friend bool operator==(const Failure&, const Failure&) = default;
    };

    // Holds one case at a time. A default-constructed response holds `Ok`, since it is the first
    // alternative.
    std::variant<Ok, ServerInfo, Echo, HTTPEndpoint, Failure> value;

    [[nodiscard]] static ServiceResponse ok();
    [[nodiscard]] static ServiceResponse serverInfo(std::string version);
    [[nodiscard]] static ServiceResponse echo(std::string message);
    [[nodiscard]] static ServiceResponse httpEndpoint(std::int64_t port, bool didFallBack);
    [[nodiscard]] static ServiceResponse failure(ServiceError error);

    // Unwrapping: the expected case gives its values, `failure` gives its
    // error unchanged, any other case a `message` naming what arrived.
    [[nodiscard]] Expected<void, ServiceError> expectOK() const;
    [[nodiscard]] Expected<std::string, ServiceError> expectServerInfo() const;
    [[nodiscard]] Expected<std::string, ServiceError> expectEcho() const;
    [[nodiscard]] Expected<HTTPEndpoint, ServiceError> expectHTTPEndpoint() const;

    [[nodiscard]] std::string_view caseName() const;
    // E.g. `ok`, `httpEndpoint(port: 8723, didFallBack: false)`.
    [[nodiscard]] std::string descriptionText() const;

    template <class Case>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<Case>(value);
    }

    // Equal only for the same case with equal fields, so `httpEndpoint(8723, false)` differs from
    // `httpEndpoint(8723, true)`.
    friend bool operator==(const ServiceResponse&, const ServiceResponse&) = default;
};

}  // namespace orvanta
