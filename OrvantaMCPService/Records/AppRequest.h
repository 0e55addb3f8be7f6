/*
 * Defines the message the server application sends the companion as a closed set of cases held in
 * one variant. Factories build a case, is<Case>() tests which one is held, and caseName and
 * descriptionText render it through the tables in CompanionSchema.h and the writer in
 * DescriptionText.h. Equality is defaulted at every level, so two requests match only when they
 * hold the same case with equal fields.
 */
#pragma once
// What the server application asks the companion application.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "OrvantaMCPService/Records/ServiceBuildRunDateRange.h"

namespace orvanta {

struct AppRequest {
    struct Ping {
        friend bool operator==(const Ping&, const Ping&) = default;
    };
    struct Apps {
        friend bool operator==(const Apps&, const Apps&) = default;
    };
    struct Workflows {
        std::optional<std::string> appID;  // absent: the workflows of every app
        friend bool operator==(const Workflows&, const Workflows&) = default;
    };
    struct Runs {
        std::optional<std::string> appID;
        std::optional<std::string> workflowID;
        // A Runs built by aggregate initialisation without a range asks for today; the runs
        // factory always takes the range explicitly.
        ServiceBuildRunDateRange dateRange = ServiceBuildRunDateRange::today;
        friend bool operator==(const Runs&, const Runs&) = default;
    };
    struct RunDetails {
        std::string appID;
        std::string workflowID;
        std::string runID;
        friend bool operator==(const RunDetails&, const RunDetails&) = default;
    };
    struct ConnectionStatus {
        bool verify = false;  // also probe whether the stored key is accepted
        friend bool operator==(const ConnectionStatus&, const ConnectionStatus&) = default;
    };

    // Alternative order is part of the contract: Cases<AppRequest>::names lists the names in this
    // same order and caseNameOf reads them by index, so reordering or inserting here needs the
    // same change there.
    std::variant<Ping, Apps, Workflows, Runs, RunDetails, ConnectionStatus> value;

    [[nodiscard]] static AppRequest ping();
    [[nodiscard]] static AppRequest apps();
    [[nodiscard]] static AppRequest workflows(std::optional<std::string> appID);
    [[nodiscard]] static AppRequest runs(std::optional<std::string> appID,
                                         std::optional<std::string> workflowID,
                                         ServiceBuildRunDateRange dateRange);
    [[nodiscard]] static AppRequest runDetails(std::string appID, std::string workflowID, std::string runID);
    [[nodiscard]] static AppRequest connectionStatus(bool verify);

    [[nodiscard]] std::string_view caseName() const;
    // E.g. `apps`, `workflows(appID: "123")`.
    [[nodiscard]] std::string descriptionText() const;

    template <class Case>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<Case>(value);
    }

    friend bool operator==(const AppRequest&, const AppRequest&) = default;
};

}  // namespace orvanta
