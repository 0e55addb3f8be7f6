/*
 * Reports the companion's session state, whether it holds a stored key and how that key is
 * protected, and the outcome of an optional verification probe. Both enumerations write their raw
 * text in camelCase, the same as their case names, unlike the upper-case tables used for build
 * runs.
 */
#pragma once
// The companion application's session state, how its stored key is protected
// and how an optional verification probe went.

#include <optional>
#include <string>

#include "OrvantaMCPService/Records/RawValue.h"

namespace orvanta {

struct ServiceConnectionStatus {
    enum class Session { ready, signedOut, locked };
    enum class Verification { notRequested, skipped, accepted, rejected, failed };

    struct Credentials {
        bool isBiometricProtected = false;
        bool isCredentialSyncEnabled = false;

        friend bool operator==(const Credentials&, const Credentials&) = default;
    };

    // With these defaults, a status built by default reads as ready, with no stored key and no
    // probe requested.
    Session session = Session::ready;
    std::optional<Credentials> credentials;  // absent when no key is stored
    Verification verification = Verification::notRequested;
    // Optional text that travels beside `verification`.
    std::optional<std::string> verificationMessage;

    friend bool operator==(const ServiceConnectionStatus&, const ServiceConnectionStatus&) = default;
};

template <>
struct RawValueTable<ServiceConnectionStatus::Session> {
    using S = ServiceConnectionStatus::Session;
    static constexpr std::array<std::pair<S, std::string_view>, 3> entries{{
        {S::ready, "ready"},
        {S::signedOut, "signedOut"},
        {S::locked, "locked"},
    }};
};

template <>
struct RawValueTable<ServiceConnectionStatus::Verification> {
    using V = ServiceConnectionStatus::Verification;
    static constexpr std::array<std::pair<V, std::string_view>, 5> entries{{
        {V::notRequested, "notRequested"},
        {V::skipped, "skipped"},
        {V::accepted, "accepted"},
        {V::rejected, "rejected"},
        {V::failed, "failed"},
    }};
};

}  // namespace orvanta
