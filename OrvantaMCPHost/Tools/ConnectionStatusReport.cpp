#include "OrvantaMCPHost/Tools/ConnectionStatusReport.h"

#include "OrvantaMCPHost/Tools/ReportForms.h"

namespace orvanta {

template <>
struct RecordDescription<ConnectionStatusReport> {
    using T = ConnectionStatusReport;
    static constexpr std::tuple fields{
        Field{"session", &T::session,
              "ready when the other tools can be used, signedOut when no key is stored, locked when one is stored "
              "behind a biometric prompt Orvanta hasn't answered."},
        Field{"credentials", &T::credentials, "How the stored key is protected. Absent when no key is stored."},
        Field{"verification", &T::verification,
              "The outcome of the verify probe. notRequested when verify was omitted, skipped when there was no "
              "usable session to probe with, accepted when App Store Connect took the key, rejected when it "
              "refused it, failed when the probe itself couldn't complete."},
        Field{"verificationMessage", &T::verificationMessage,
              "Why verification was rejected or failed. Absent otherwise."},
        Field{"nextStep", &T::nextStep,
              "What the user has to do before the other tools will answer. Absent when nothing blocks them."},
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
    return ConnectionStatusReport{
        .session = status.session,
        .credentials = status.credentials,
        .verification = status.verification,
        .verificationMessage = status.verificationMessage,
        .nextStep = nextStepFor(status.session, status.verification),
    };
}

ORVANTA_REPORT_FORMS(ConnectionStatusReport)

}  // namespace orvanta
