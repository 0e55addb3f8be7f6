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
#include "OrvantaMCPService/ServiceConnectionStatus.h"
#include "OrvantaMCPService/ServiceError.h"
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
    [[nodiscard]] nlohmann::json toJSON() const;
    // The report read back from its JSON form; fails with a sentence naming the key.
    [[nodiscard]] static Expected<ConnectionStatusReport, std::string> fromJSON(const nlohmann::json& json);
    [[nodiscard]] Expected<std::string, ServiceError> jsonText() const;
    [[nodiscard]] Expected<ToolResult, ToolFailure> toolResult() const;

    friend bool operator==(const ConnectionStatusReport&, const ConnectionStatusReport&) = default;
};

}  // namespace orvanta
