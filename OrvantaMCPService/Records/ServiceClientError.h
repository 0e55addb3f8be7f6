#pragma once
// The error of every call over the companion link: the peer's ServiceError,
// a transport failure, or a cancelled wait.

#include <string>
#include <string_view>
#include <variant>

#include "OrvantaMCPService/Records/ServiceError.h"
#include "OrvantaMCPService/Records/ServiceRemoteError.h"

namespace orvanta {

struct ServiceClientError {
    struct Service {
        ServiceError error;
        friend bool operator==(const Service&, const Service&) = default;
    };
    struct Transport {
        ServiceRemoteError error;
        friend bool operator==(const Transport&, const Transport&) = default;
    };
    struct Cancelled {
        friend bool operator==(const Cancelled&, const Cancelled&) = default;
    };

    std::variant<Service, Transport, Cancelled> value;

    [[nodiscard]] static ServiceClientError service(ServiceError error);
    [[nodiscard]] static ServiceClientError transport(ServiceRemoteError error);
    [[nodiscard]] static ServiceClientError cancelled();

    // The sentence users read (what a tool shows when its request fails).
    [[nodiscard]] std::string errorDescription() const;
    [[nodiscard]] std::string descriptionText() const;
    [[nodiscard]] std::string_view caseName() const;

    template <class Case>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<Case>(value);
    }

    friend bool operator==(const ServiceClientError&, const ServiceClientError&) = default;
};

}  // namespace orvanta
