#pragma once
// What connection_status answers: the companion application's session, how
// its key is protected, how the verify probe went, and what the user has to
// do before the other tools will answer.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "OrvantaMCPHost/Tools/ToolFailure.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/Records/RecordDescription.h"
#include "OrvantaMCPService/Records/ServiceConnectionStatus.h"
#include "OrvantaMCPService/Records/ServiceError.h"
#include "platform/Expected.h"

namespace orvanta {

struct ConnectionStatusReport {
    // The companion's record, carried unchanged.
    using Credentials = ServiceConnectionStatus::Credentials;

    ServiceConnectionStatus::Session session = ServiceConnectionStatus::Session::signedOut;
    std::optional<Credentials> credentials;
    ServiceConnectionStatus::Verification verification = ServiceConnectionStatus::Verification::notRequested;
    std::optional<std::string> verificationMessage;
    std::optional<std::string> nextStep;

    static constexpr std::string_view notTextSentence = "The connection status could not be encoded as text.";

    [[nodiscard]] static ConnectionStatusReport make(const ServiceConnectionStatus& status);

    // The tool's output schema, from the report's description.
    [[nodiscard]] static nlohmann::json outputSchema();
    // The report read back from its JSON form; fails with a sentence naming the key.
    [[nodiscard]] static Expected<ConnectionStatusReport, std::string> fromJSON(const nlohmann::json& json);
    [[nodiscard]] Expected<std::string, ServiceError> jsonText() const;
    [[nodiscard]] Expected<ToolResult, ToolFailure> toolResult() const;

    friend bool operator==(const ConnectionStatusReport&, const ConnectionStatusReport&) = default;
};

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

}  // namespace orvanta
