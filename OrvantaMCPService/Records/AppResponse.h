/*
 * Defines the companion's reply to the server application as a variant with one success case per
 * request kind plus Failure, which carries a ServiceError. Callers build a reply with a factory
 * and read it with the expect method matching the request they sent; is<Case>() and caseName let
 * them branch without unwrapping. Case names and description text come from the tables in
 * CompanionSchema.h, so the variant and those tables must stay in step.
 */
#pragma once
// The companion application's replies to the server application.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "OrvantaMCPService/Records/ServiceApp.h"
#include "OrvantaMCPService/Records/ServiceBuildRunDetails.h"
#include "OrvantaMCPService/Records/ServiceBuildRunList.h"
#include "OrvantaMCPService/Records/ServiceConnectionStatus.h"
#include "OrvantaMCPService/Records/ServiceError.h"
#include "OrvantaMCPService/Records/ServiceWorkflowList.h"
#include "platform/Expected.h"

namespace orvanta {

struct AppResponse {
    struct Ok {
        friend bool operator==(const Ok&, const Ok&) = default;
    };
    struct Apps {
        std::vector<ServiceApp> apps;
        friend bool operator==(const Apps&, const Apps&) = default;
    };
    struct Workflows {
        ServiceWorkflowList list;
        friend bool operator==(const Workflows&, const Workflows&) = default;
    };
    struct Runs {
        ServiceBuildRunList list;
        friend bool operator==(const Runs&, const Runs&) = default;
    };
    struct RunDetails {
        ServiceBuildRunDetails details;
        friend bool operator==(const RunDetails&, const RunDetails&) = default;
    };
    struct ConnectionStatus {
        ServiceConnectionStatus status;
        friend bool operator==(const ConnectionStatus&, const ConnectionStatus&) = default;
    };
    // Described as failure(...) with its ServiceError written unlabelled, following the
    // UnlabelledValue entry in CompanionSchema.h.
    struct Failure {
        ServiceError error;
        friend bool operator==(const Failure&, const Failure&) = default;
    };

    // Seven alternatives in the order of Cases<AppResponse>::names; caseNameOf reads the name at
    // value.index(), so this order and that array must change together.
    std::variant<Ok, Apps, Workflows, Runs, RunDetails, ConnectionStatus, Failure> value;

    [[nodiscard]] static AppResponse ok();
    [[nodiscard]] static AppResponse apps(std::vector<ServiceApp> apps);
    [[nodiscard]] static AppResponse workflows(ServiceWorkflowList list);
    [[nodiscard]] static AppResponse runs(ServiceBuildRunList list);
    [[nodiscard]] static AppResponse runDetails(ServiceBuildRunDetails details);
    [[nodiscard]] static AppResponse connectionStatus(ServiceConnectionStatus status);
    [[nodiscard]] static AppResponse failure(ServiceError error);

    // Unwrapping: the expected case gives its value, `failure` gives its
    // error unchanged, any other case a `message` naming what arrived. A
    // reply about to go gives its value up by move.
    [[nodiscard]] Expected<void, ServiceError> expectOK() const;
    // Each expectation comes as a pair, const& for a reply that is kept and && for one that is
    // used up; overload resolution picks by value category, so std::move(reply).expectRuns() takes
    // the && form.
    [[nodiscard]] Expected<std::vector<ServiceApp>, ServiceError> expectApps() const&;
    [[nodiscard]] Expected<std::vector<ServiceApp>, ServiceError> expectApps() &&;
    [[nodiscard]] Expected<ServiceWorkflowList, ServiceError> expectWorkflows() const&;
    [[nodiscard]] Expected<ServiceWorkflowList, ServiceError> expectWorkflows() &&;
    [[nodiscard]] Expected<ServiceBuildRunList, ServiceError> expectRuns() const&;
    [[nodiscard]] Expected<ServiceBuildRunList, ServiceError> expectRuns() &&;
    [[nodiscard]] Expected<ServiceBuildRunDetails, ServiceError> expectRunDetails() const&;
    [[nodiscard]] Expected<ServiceBuildRunDetails, ServiceError> expectRunDetails() &&;
    [[nodiscard]] Expected<ServiceConnectionStatus, ServiceError> expectConnectionStatus() const&;
    [[nodiscard]] Expected<ServiceConnectionStatus, ServiceError> expectConnectionStatus() &&;

    [[nodiscard]] std::string_view caseName() const;
    // E.g. `ok`, `runs(OrvantaMCPService.ServiceBuildRunList(runs: [], failures: []))`.
    [[nodiscard]] std::string descriptionText() const;

    // Compile-time case test, e.g. response.is<AppResponse::Failure>() before reading value with
    // std::get.
    template <class Case>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<Case>(value);
    }

    // Defaulted equality compares the variant: two replies are equal only when they hold the same
    // case and that case's fields compare equal.
    friend bool operator==(const AppResponse&, const AppResponse&) = default;
};

}  // namespace orvanta
