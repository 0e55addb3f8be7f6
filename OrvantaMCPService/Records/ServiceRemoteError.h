#pragma once
// A local failure to encode, decode or deliver a message, or a time-out.
// It never travels; its message is already the complete sentence.

#include <string>

namespace orvanta {

struct ServiceRemoteError {
    std::string message;

    [[nodiscard]] std::string errorDescription() const { return message; }
    // The value written out: `OrvantaMCPService.ServiceRemoteError(message: "...")`.
    [[nodiscard]] std::string descriptionText() const;

    friend bool operator==(const ServiceRemoteError&, const ServiceRemoteError&) = default;
};

}  // namespace orvanta
