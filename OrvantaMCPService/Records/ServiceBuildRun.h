/*
 * Records one build run as a run list shows it. It names the app and workflow it belongs to, its
 * state and start reason, its branch and commit, and its timing. The tables below give the build
 * service's upper-case wire text for both enumerations, and those tables also serve the step
 * records.
 */
#pragma once
// One build run as a run list reports it.

#include <cstdint>
#include <optional>
#include <string>

#include "OrvantaMCPService/Records/RawValue.h"
#include "platform/Date.h"

namespace orvanta {

struct ServiceBuildRun {
    // The build service's own values; also the state of one step of a run.
    enum class Status { pending, running, succeeded, failed, errored, canceled, skipped };
    enum class StartReason { gitRefChange, manual, manualRebuild, pullRequestOpen, pullRequestUpdate, schedule };

    std::string id;  // "appID/workflowID/runID", made by the companion; never split here
    std::string runID;
    std::optional<std::int64_t> number;
    std::string appID;
    std::string appName;
    std::string workflowID;
    std::string workflowName;
    std::optional<Status> status;
    std::optional<StartReason> startReason;
    std::optional<std::string> branch;
    std::optional<Date> startedDate;
    std::optional<Date> finishedDate;
    std::optional<double> durationSeconds;
    std::optional<std::string> commitSHA;
    std::optional<std::string> commitMessage;
    std::optional<std::string> pullRequestID;
    // Not optional: a run built by default reads as not complete.
    bool isComplete = false;

    friend bool operator==(const ServiceBuildRun&, const ServiceBuildRun&) = default;
};

template <>
struct RawValueTable<ServiceBuildRun::Status> {
    using S = ServiceBuildRun::Status;
    // Seven entries for seven cases; for example, rawValue(S::canceled) gives "CANCELED", and
    // caseFromRawValue("canceled") gives no case because matching is case-sensitive.
    static constexpr std::array<std::pair<S, std::string_view>, 7> entries{{
        {S::pending, "PENDING"},
        {S::running, "RUNNING"},
        {S::succeeded, "SUCCEEDED"},
        {S::failed, "FAILED"},
        {S::errored, "ERRORED"},
        {S::canceled, "CANCELED"},
        {S::skipped, "SKIPPED"},
    }};
};

template <>
struct RawValueTable<ServiceBuildRun::StartReason> {
    using R = ServiceBuildRun::StartReason;
    static constexpr std::array<std::pair<R, std::string_view>, 6> entries{{
        {R::gitRefChange, "GIT_REF_CHANGE"},
        {R::manual, "MANUAL"},
        {R::manualRebuild, "MANUAL_REBUILD"},
        {R::pullRequestOpen, "PULL_REQUEST_OPEN"},
        {R::pullRequestUpdate, "PULL_REQUEST_UPDATE"},
        {R::schedule, "SCHEDULE"},
    }};
};

}  // namespace orvanta
