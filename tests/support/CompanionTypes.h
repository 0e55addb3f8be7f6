#pragma once
// Every companion message and record type, in the order the companion fuzz
// target's first byte names them (its seeds and the golden test rely on it).

#include <cstddef>
#include <type_traits>
#include <vector>

#include "OrvantaMCPService/JSON/CompanionJSON.h"
#include "OrvantaMCPService/Records/RecordDescription.h"

namespace orvanta::testing {

template <class... T>
struct TypeList {
    static constexpr std::size_t size = sizeof...(T);
};

using CompanionTypes =
    TypeList<AppRequest, AppResponse, ServiceRequest, ServiceResponse, ServiceError, ServiceApp, ServiceAppFailure,
             ServiceWorkflow, ServiceWorkflow::Version, ServiceWorkflowFailure, ServiceWorkflowList, ServiceBuildRun,
             ServiceBuildRun::Status, ServiceBuildRun::StartReason, ServiceBuildRunDateRange, ServiceBuildRunList,
             ServiceBuildAction, ServiceBuildAction::ActionType, ServiceBuildAction::IssueCounts,
             ServiceBuildAction::Artifact, ServiceBuildAction::Artifact::FileType, ServiceBuildRunDetails,
             ServiceBuildRunDetails::Commit, ServiceConnectionStatus, ServiceConnectionStatus::Credentials,
             ServiceConnectionStatus::Session, ServiceConnectionStatus::Verification, MCPServerVersion,
             std::vector<MCPServerVersion>>;

// The installer manifest is read with the same coder; no description text holds it.
template <class T>
inline constexpr bool hasDescriptionText = !IsVector<T>::value && !std::is_same_v<T, MCPServerVersion>;

// Calls visit.template operator()<T>() for the type at `index` (taken modulo the count).
template <class Visit, class... T>
void visitType(std::size_t index, Visit&& visit, TypeList<T...> /*types*/) {
    std::size_t position = 0;
    index %= sizeof...(T);
    ((position++ == index ? visit.template operator()<T>() : void()), ...);
}

template <class Visit>
void visitCompanionType(std::size_t index, Visit&& visit) {
    visitType(index, visit, CompanionTypes{});
}

}  // namespace orvanta::testing
