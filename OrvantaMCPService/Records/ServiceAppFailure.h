#pragma once
// An app whose workflows the companion application failed to fetch.

#include <string>

namespace orvanta {

struct ServiceAppFailure {
    std::string appID;
    std::string appName;
    std::string message;

    friend bool operator==(const ServiceAppFailure&, const ServiceAppFailure&) = default;
};

}  // namespace orvanta
