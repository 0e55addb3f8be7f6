#pragma once
// What run_details answers: one run in full, its steps with their issue
// counts and files, and why the steps or a step's files could not be
// fetched. A pure translation of the companion's record: enumerations become
// their texts, dates ISO 8601 text, everything else is copied in order.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OrvantaMCPHost/Tools/ToolFailure.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/ServiceBuildRunDetails.h"
#include "OrvantaMCPService/ServiceError.h"
#include "platform/Expected.h"

namespace orvanta {

struct RunDetailsReport {
    // Every field absent is still a commit and is written as {}.
    struct Commit {
        std::optional<std::string> commitSHA;
        std::optional<std::string> message;
        std::optional<std::string> webURL;
        std::optional<std::string> authorName;
        std::optional<std::string> committerName;

        friend bool operator==(const Commit&, const Commit&) = default;
    };

    struct Run {
        std::string id;
        std::string runID;
        std::optional<std::int64_t> number;
        std::string appID;
        std::string appName;
        std::string workflowID;
        std::string workflowName;
        std::optional<std::string> status;
        std::optional<std::string> startReason;
        std::optional<std::string> branch;
        std::optional<std::string> createdDate;
        std::optional<std::string> startedDate;
        std::optional<std::string> finishedDate;
        std::optional<double> durationSeconds;
        std::optional<std::string> commitSHA;
        std::optional<std::string> commitMessage;
        std::optional<Commit> sourceCommit;
        std::optional<Commit> destinationCommit;
        std::optional<std::string> pullRequestID;
        std::optional<std::string> gitReferenceID;
        bool isComplete = false;

        // Needs the details' own fields as well as the run's.
        [[nodiscard]] static Run make(const ServiceBuildRunDetails& details);
        friend bool operator==(const Run&, const Run&) = default;
    };

    // Every count absent is still a value and is written as {}.
    struct IssueCounts {
        std::optional<std::int64_t> errorCount;
        std::optional<std::int64_t> warningCount;
        std::optional<std::int64_t> analyzerWarningCount;
        std::optional<std::int64_t> testFailureCount;

        friend bool operator==(const IssueCounts&, const IssueCounts&) = default;
    };

    struct Artifact {
        std::optional<std::string> downloadURL;
        std::optional<std::string> fileName;
        std::optional<std::string> fileType;
        std::optional<std::int64_t> fileSize;

        friend bool operator==(const Artifact&, const Artifact&) = default;
    };

    struct Action {
        std::string id;
        std::optional<std::string> name;
        std::optional<std::string> actionType;
        std::optional<std::string> status;
        std::optional<std::string> startedDate;
        std::optional<std::string> finishedDate;
        std::optional<double> durationSeconds;
        bool isRequiredToPass = false;
        std::optional<IssueCounts> issueCounts;
        std::optional<std::vector<Artifact>> artifacts;  // empty: no files; absent: not known
        std::optional<std::string> artifactsFailure;

        [[nodiscard]] static Action make(const ServiceBuildAction& action);
        friend bool operator==(const Action&, const Action&) = default;
    };

    Run run;
    std::vector<Action> actions;
    std::optional<std::string> actionsFailure;

    static constexpr std::string_view notTextSentence = "The build run could not be encoded as text.";

    [[nodiscard]] static RunDetailsReport make(const ServiceBuildRunDetails& details);

    [[nodiscard]] nlohmann::json toJSON() const;
    // The report read back from its JSON form; fails with a sentence naming the key.
    [[nodiscard]] static Expected<RunDetailsReport, std::string> fromJSON(const nlohmann::json& json);
    [[nodiscard]] Expected<std::string, ServiceError> jsonText() const;
    [[nodiscard]] Expected<ToolResult, ToolFailure> toolResult() const;

    friend bool operator==(const RunDetailsReport&, const RunDetailsReport&) = default;
};

}  // namespace orvanta
