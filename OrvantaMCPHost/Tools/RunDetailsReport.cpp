#include "OrvantaMCPHost/Tools/RunDetailsReport.h"

#include "OrvantaMCPHost/Tools/ReportForms.h"
#include "OrvantaMCPHost/Tools/ReportValues.h"

namespace orvanta {

template <>
struct RecordDescription<RunDetailsReport::Run> {
    using T = RunDetailsReport::Run;
    static constexpr auto fields = std::tuple_cat(
        RecordDescription<ListRunsReport::Run>::fields,
        std::tuple{
            Field{"createdDate", &T::createdDate,
                  "When Apple created the run, which precedes startedDate by however long it waited for a build "
                  "host.",
                  FieldFormat::dateTime},
            Field{"sourceCommit", &T::sourceCommit,
                  "The head commit of the branch the run built, when the account reported it."},
            Field{"destinationCommit", &T::destinationCommit,
                  "The head commit of the branch a pull request targeted. Absent for other runs."},
            Field{"gitReferenceID", &T::gitReferenceID,
                  "The identifier of the branch or tag the run built, as the account knows it."},
        });
};

template <>
struct RecordDescription<RunDetailsReport::Action> {
    // The companion's step, its dates as text and its failure under the report's own name.
    using T = RunDetailsReport::Action;
    static constexpr std::tuple fields{
        Field{"id", &T::id},
        Field{"name", &T::name},
        Field{"actionType", &T::actionType, "What the step does."},
        Field{"status", &T::status, "The step's state, reported the same way a run's is."},
        Field{"startedDate", &T::startedDate, "", FieldFormat::dateTime},
        Field{"finishedDate", &T::finishedDate, "", FieldFormat::dateTime},
        Field{"durationSeconds", &T::durationSeconds,
              "How long the step took. Absent until it has both started and finished."},
        Field{"isRequiredToPass", &T::isRequiredToPass, "Whether the run fails when this step does."},
        Field{"issueCounts", &T::issueCounts,
              "What the step recorded. Absent while it is still running, and a count is absent when the account "
              "reported none for it."},
        Field{"artifacts", &T::artifacts,
              "The files the step produced, in file-type then file-name order. Empty for a step that produced "
              "none."},
        Field{"artifactsFailure", &T::artifactsFailure,
              "Why the step's files could not be fetched, so an empty artifacts is not mistaken for a step that "
              "produced none. Absent when they were fetched."},
    };
};

template <>
struct RecordDescription<RunDetailsReport> {
    using T = RunDetailsReport;
    static constexpr std::tuple fields{
        Field{"run", &T::run},
        Field{"actions", &T::actions,
              "The steps the run took, in the order the account reported them. Empty for a run that hasn't "
              "started one yet."},
        Field{"actionsFailure", &T::actionsFailure,
              "Why the breakdown could not be fetched, so an empty actions is not mistaken for a run that took no "
              "steps. Absent when it was fetched."},
    };
};

RunDetailsReport::Run RunDetailsReport::Run::make(ServiceBuildRunDetails details) {
    return Run{
        ListRunsReport::Run::make(std::move(details.run)),
        reportText(details.createdDate),
        std::move(details.sourceCommit),
        std::move(details.destinationCommit),
        std::move(details.gitReferenceID),
    };
}

RunDetailsReport::Action RunDetailsReport::Action::make(ServiceBuildAction action) {
    return Action{
        .id = std::move(action.id),
        .name = std::move(action.name),
        .actionType = action.actionType,
        .status = action.status,
        .startedDate = reportText(action.startedDate),
        .finishedDate = reportText(action.finishedDate),
        .durationSeconds = action.durationSeconds,
        .isRequiredToPass = action.isRequiredToPass,
        .issueCounts = action.issueCounts,
        .artifacts = std::move(action.artifacts),
        .artifactsFailure = std::move(action.artifactsFailureMessage),
    };
}

RunDetailsReport RunDetailsReport::make(ServiceBuildRunDetails details) {
    RunDetailsReport report{{}, {}, std::move(details.actionsFailureMessage)};
    report.actions.reserve(details.actions.size());
    for (ServiceBuildAction& action : details.actions) {
        report.actions.push_back(Action::make(std::move(action)));
    }
    report.run = Run::make(std::move(details));
    return report;
}

ORVANTA_REPORT_FORMS(RunDetailsReport)

}  // namespace orvanta
