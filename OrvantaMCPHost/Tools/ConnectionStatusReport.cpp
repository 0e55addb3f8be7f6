#include "OrvantaMCPHost/Tools/ConnectionStatusReport.h"

#include "OrvantaMCPHost/Tools/ReportEncoding.h"
#include "OrvantaMCPHost/Tools/ReportJSON.h"

namespace orvanta {

template <>
struct ReportFields<ConnectionStatusReport::Credentials> {
    using T = ConnectionStatusReport::Credentials;
    static constexpr std::tuple fields{
        Field{"isBiometricProtected", &T::isBiometricProtected},
        Field{"isCredentialSyncEnabled", &T::isCredentialSyncEnabled},
    };
};

template <>
struct ReportFields<ConnectionStatusReport> {
    using T = ConnectionStatusReport;
    static constexpr std::tuple fields{
        Field{"session", &T::session},
        Field{"credentials", &T::credentials},
        Field{"verification", &T::verification},
        Field{"verificationMessage", &T::verificationMessage},
        Field{"nextStep", &T::nextStep},
    };
};

namespace {

using Session = ServiceConnectionStatus::Session;
using Verification = ServiceConnectionStatus::Verification;

// The session decides first; only a ready session looks at the probe.
std::optional<std::string> nextStepFor(Session session, Verification verification) {
    switch (session) {
        case Session::signedOut:
            return "Open Orvanta and connect an App Store Connect API key.";
        case Session::locked:
            return "Open Orvanta and unlock it to continue.";
        case Session::ready:
            break;
    }
    switch (verification) {
        case Verification::rejected:
            return "The stored App Store Connect API key was rejected. Open Orvanta and reconnect a valid key.";
        case Verification::failed:
            return "App Store Connect couldn't be reached, so the stored key wasn't checked.";
        case Verification::notRequested:
        case Verification::skipped:
        case Verification::accepted:
            break;
    }
    return std::nullopt;
}

}  // namespace

ConnectionStatusReport ConnectionStatusReport::make(const ServiceConnectionStatus& status) {
    std::optional<Credentials> credentials;
    if (status.credentials) {
        credentials = Credentials{status.credentials->isBiometricProtected, status.credentials->isCredentialSyncEnabled};
    }
    return ConnectionStatusReport{
        .session = std::string(rawValue(status.session)),
        .credentials = credentials,
        .verification = std::string(rawValue(status.verification)),
        .verificationMessage = status.verificationMessage,
        .nextStep = nextStepFor(status.session, status.verification),
    };
}

nlohmann::json ConnectionStatusReport::toJSON() const {
    return reportJSON(*this);
}

Expected<ConnectionStatusReport, std::string> ConnectionStatusReport::fromJSON(const nlohmann::json& json) {
    return reportFromJSON<ConnectionStatusReport>(json);
}

Expected<std::string, ServiceError> ConnectionStatusReport::jsonText() const {
    return reportJSONText(*this, notTextSentence);
}

Expected<ToolResult, ToolFailure> ConnectionStatusReport::toolResult() const {
    return reportToolResult(jsonText());
}

}  // namespace orvanta
