/*
 * Describes one step of a build run: what kind of step it was, its state, its timing, its issue
 * counts and the files it produced. The step's state reuses ServiceBuildRun::Status, so a run and
 * its steps share one set of states and one wire text. The two tables below give the wire text of
 * the action type and of the file type. rawValue and caseFromRawValue search each table exactly
 * and case-sensitively, so "ARCHIVE" reads as ActionType::archive or as FileType::archive
 * depending only on which enumeration is asked for.
 */
#pragma once
// One step of a build run, with what it recorded and the files it produced.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "OrvantaMCPService/Records/RawValue.h"
#include "OrvantaMCPService/Records/ServiceBuildRun.h"
#include "platform/Date.h"

namespace orvanta {

struct ServiceBuildAction {
    enum class ActionType { build, analyze, test, archive };

    // A count is absent when the build service reported none for it.
    struct IssueCounts {
        std::optional<std::int64_t> errorCount;
        std::optional<std::int64_t> warningCount;
        std::optional<std::int64_t> analyzerWarningCount;
        std::optional<std::int64_t> testFailureCount;

        friend bool operator==(const IssueCounts&, const IssueCounts&) = default;
    };

    // One file a step produced.
    struct Artifact {
        enum class FileType {
            archive,
            archiveExport,
            logBundle,
            resultBundle,
            testProducts,
            xcodebuildProducts,
            stapledNotarizedArchive,
        };

        std::optional<std::string> downloadURL;  // short-lived link: follow, never store
        std::optional<std::string> fileName;
        std::optional<FileType> fileType;
        std::optional<std::int64_t> fileSize;

        friend bool operator==(const Artifact&, const Artifact&) = default;
    };

    std::string id;
    std::optional<std::string> name;
    std::optional<ActionType> actionType;
    std::optional<ServiceBuildRun::Status> status;
    std::optional<Date> startedDate;
    std::optional<Date> finishedDate;
    std::optional<double> durationSeconds;
    // A plain bool, not optional, so unlike the fields around it this one always holds a value; an
    // action built by default holds false.
    bool isRequiredToPass = false;
    std::optional<IssueCounts> issueCounts;
    std::optional<std::vector<Artifact>> artifacts;  // empty: no files; absent: not known
    std::optional<std::string> artifactsFailureMessage;

    // The defaulted comparison goes member by member, through the nested counts and each artifact
    // in order, so two actions are equal only when every field matches.
    friend bool operator==(const ServiceBuildAction&, const ServiceBuildAction&) = default;
};

template <>
struct RawValueTable<ServiceBuildAction::ActionType> {
    using A = ServiceBuildAction::ActionType;
    // The size must equal the number of cases listed. A case left out of a table gets an empty
    // view from rawValue and is missing from allCases.
    static constexpr std::array<std::pair<A, std::string_view>, 4> entries{{
        {A::build, "BUILD"},
        {A::analyze, "ANALYZE"},
        {A::test, "TEST"},
        {A::archive, "ARCHIVE"},
    }};
};

template <>
struct RawValueTable<ServiceBuildAction::Artifact::FileType> {
    using F = ServiceBuildAction::Artifact::FileType;
    // "ARCHIVE" also appears in the ActionType table; lookups are made per enumeration, so the two
    // never meet.
    static constexpr std::array<std::pair<F, std::string_view>, 7> entries{{
        {F::archive, "ARCHIVE"},
        {F::archiveExport, "ARCHIVE_EXPORT"},
        {F::logBundle, "LOG_BUNDLE"},
        {F::resultBundle, "RESULT_BUNDLE"},
        {F::testProducts, "TEST_PRODUCTS"},
        {F::xcodebuildProducts, "XCODEBUILD_PRODUCTS"},
        {F::stapledNotarizedArchive, "STAPLED_NOTARIZED_ARCHIVE"},
    }};
};

}  // namespace orvanta
