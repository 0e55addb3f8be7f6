/*
 * Builds the connection_status report from the companion's status record and adds the one next
 * step the user must take.
 */
#include "OrvantaMCPHost/Tools/ConnectionStatusReport.h"

#include "OrvantaMCPHost/Tools/ReportForms.h"

namespace orvanta {

namespace {

using Session = ServiceConnectionStatus::Session;
using Verification = ServiceConnectionStatus::Verification;

// The session decides first; only a ready session looks at the probe.
std::optional<std::string> nextStepFor(Session session, Verification verification) {
    // signedOut and locked return before verification is looked at, so a locked session whose
    // probe was rejected still gets the unlock sentence.
    switch (session) {
        case Session::signedOut:
            return "Open Orvanta and connect an App Store Connect API key.";
        case Session::locked:
            return "Open Orvanta and unlock it to continue.";
        case Session::ready:
            break;
    }
    // Only rejected and failed yield a step; notRequested, skipped and accepted leave nextStep
    // absent.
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

// Every field but nextStep is copied from the status unchanged.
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
