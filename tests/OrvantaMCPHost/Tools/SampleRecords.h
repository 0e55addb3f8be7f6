/*
 * Builds service records for the tool tests. bareRun, workflow, action and details set only what
 * each record requires, and fullRun, fullWorkflow and fullDetails start from those and fill in the
 * rest. The identifiers A1, W1 and R1 and the names Sample and Release match the arguments and
 * expected texts the tests compare byte for byte, so changing a value here changes those texts.
 */
#pragma once
// Companion records for the tool tests, from the barest to the fullest.

#include <string>
#include <vector>

#include "OrvantaMCPService/Records/ServiceApp.h"
#include "OrvantaMCPService/Records/ServiceBuildRunDetails.h"
#include "OrvantaMCPService/Records/ServiceBuildRunList.h"
#include "OrvantaMCPService/Records/ServiceConnectionStatus.h"
#include "OrvantaMCPService/Records/ServiceWorkflowList.h"

namespace orvanta::testing {

inline ServiceApp app(std::string id, std::string name) {
    // The id is used twice, so it is copied into the first field and reused after the com.example.
    // prefix; the last two fields stay empty.
    return ServiceApp{id, std::move(name), "com.example." + id, std::nullopt, std::nullopt};
}

// Only the five required fields.
inline ServiceWorkflow workflow(std::string id, std::string name) {
    ServiceWorkflow workflow;
    workflow.id = std::move(id);
    workflow.name = std::move(name);
    workflow.appID = "A1";
    workflow.appName = "Sample";
    workflow.isEnabled = true;
    return workflow;
}

inline ServiceWorkflow fullWorkflow() {
    ServiceWorkflow workflow = testing::workflow("W1", "Release");
    // Flipped from workflow()'s true so the full record differs from the bare one; macOSVersion
    // below is present but empty rather than absent.
    workflow.isEnabled = false;
    workflow.description = "Ships to the store.";
    workflow.xcodeVersion = ServiceWorkflow::Version{"Latest Release", "16.4"};
    workflow.macOSVersion = ServiceWorkflow::Version{};
    workflow.scmRepositoryID = "REPO1";
    workflow.lastModifiedDate = Date{770472000.5};
    return workflow;
}

// Only the seven required fields.
inline ServiceBuildRun bareRun(const std::string& runID) {
    ServiceBuildRun run;
    // bareRun("R1") gives the id A1/W1/R1 seen in the expected texts.
    run.id = "A1/W1/" + runID;
    run.runID = runID;
    run.appID = "A1";
    run.appName = "Sample";
    run.workflowID = "W1";
    run.workflowName = "Release";
    run.isComplete = false;
    return run;
}

// Every field present: started 2025-06-02T08:30:00Z, finished 08:41:15Z.
inline ServiceBuildRun fullRun() {
    ServiceBuildRun run = bareRun("R1");
    run.number = 42;
    run.status = ServiceBuildRun::Status::succeeded;
    run.startReason = ServiceBuildRun::StartReason::pullRequestUpdate;
    run.branch = "main";
    run.startedDate = Date{770545800};
    run.finishedDate = Date{770546475};
    // Matches the dates: 770546475 - 770545800 = 675.
    run.durationSeconds = 675;
    run.commitSHA = "0a1b2c3";
    run.commitMessage = "Example message.";
    run.pullRequestID = "P1";
    run.isComplete = true;
    return run;
}

inline ServiceBuildAction action(std::string id) {
    ServiceBuildAction action;
    action.id = std::move(id);
    return action;
}

inline ServiceBuildRunDetails details(ServiceBuildRun run) {
    ServiceBuildRunDetails details;
    details.run = std::move(run);
    return details;
}

// A failed archive step with counts and two files, then a cancelled test
// step whose files failed to load.
inline ServiceBuildRunDetails fullDetails() {
    using Artifact = ServiceBuildAction::Artifact;
    ServiceBuildAction archive = action("S1");
    archive.name = "Archive - iOS";
    archive.actionType = ServiceBuildAction::ActionType::archive;
    archive.status = ServiceBuildRun::Status::failed;
    archive.startedDate = Date{770545780};
    archive.finishedDate = Date{770546475};
    // Also matches its dates: 770546475 - 770545780 = 695, and the step ends when the run ends.
    archive.durationSeconds = 695;
    archive.isRequiredToPass = true;
    // The zero warning count is set rather than absent, so it is written as 0.
    archive.issueCounts = ServiceBuildAction::IssueCounts{2, 0, std::nullopt, std::nullopt};
    // The second file has only a name and a type, so its downloadURL and fileSize keys are left
    // out.
    archive.artifacts = std::vector<Artifact>{
        Artifact{"https://download.example.com/a/b?sig=1", "Sample.xcarchive.zip", Artifact::FileType::archive,
                 1048576},
        Artifact{std::nullopt, "Logs.zip", Artifact::FileType::stapledNotarizedArchive, std::nullopt},
    };
    ServiceBuildAction test = action("S2");
    test.actionType = ServiceBuildAction::ActionType::test;
    test.status = ServiceBuildRun::Status::canceled;
    test.durationSeconds = 12.5;
    test.issueCounts = ServiceBuildAction::IssueCounts{std::nullopt, std::nullopt, std::nullopt, 3};
    // An empty list together with a failure message, so both an empty artifacts array and
    // artifactsFailure are written.
    test.artifacts = std::vector<Artifact>{};
    test.artifactsFailureMessage = "The files could not be listed.";

    ServiceBuildRunDetails full = details(fullRun());
    // The .9 fraction stays within the same second the archive step starts, and the expected text
    // shows the two as equal.
    full.createdDate = Date{770545780.9};
    full.gitReferenceID = "GR1";
    full.sourceCommit = ServiceBuildRunDetails::Commit{"0a1b2c3", "Example message.",
                                                       "https://git.example.com/c/0a1b2c3", "Ada", "Grace"};
    // Present but with no fields set, so it is written as {}.
    full.destinationCommit = ServiceBuildRunDetails::Commit{};
    full.actions = {archive, test};
    return full;
}

inline ServiceConnectionStatus readyStatus() {
    return ServiceConnectionStatus{ServiceConnectionStatus::Session::ready,
                                   ServiceConnectionStatus::Credentials{true, false},
                                   ServiceConnectionStatus::Verification::notRequested, std::nullopt};
}

}  // namespace orvanta::testing
