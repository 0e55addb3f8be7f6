/*
 * Specialises RecordDescription for every record and case value that travels between the server
 * and companion applications, and Cases for each enumeration with values, giving each a type name,
 * keyed fields and, for some fields, a sentence. DescriptionWriter reads these tables to build
 * description text, and caseNameOf turns a variant index into a case name. The tables are
 * constexpr, so run-time work is limited to array lookups. Adding a record field or a case means
 * adding its entry here in the right position, or it is left out of the text or named wrongly.
 */
#pragma once
// The description of every companion record and message (see
// RecordDescription.h for what a description holds and the forms that
// read it). A record's schema sentences are those of the tool reports that
// carry the record unchanged.
//
// RecordDescription<T>::fields lists a record's fields (or a case's values)
// in declaration order; records also carry their type name, which the
// description text qualifies by the module. Cases<T>::names lists the case
// names of an enumeration with values, in the order of its variant's
// alternatives.

#include <array>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "OrvantaMCPService/Records/AppRequest.h"
#include "OrvantaMCPService/Versions/MCPServerVersion.h"
#include "OrvantaMCPService/Records/RecordDescription.h"
#include "OrvantaMCPService/Records/AppResponse.h"
#include "OrvantaMCPService/Records/ServiceClientError.h"
#include "OrvantaMCPService/Records/ServiceError.h"
#include "OrvantaMCPService/Records/ServiceRemoteError.h"
#include "OrvantaMCPService/Records/ServiceRequest.h"
#include "OrvantaMCPService/Records/ServiceResponse.h"

namespace orvanta {

// Records

template <>
struct RecordDescription<ServiceApp> {
    using T = ServiceApp;
    // The record's name without the module; DescriptionWriter prepends OrvantaMCPService and a
    // dot.
    static constexpr std::string_view typeName = "ServiceApp";
    // Each Field pairs a key with a member pointer; keys are written as given, so renaming a
    // member leaves the text unchanged while editing a key changes it.
    static constexpr std::tuple fields{
        Field{"id", &T::id},
        Field{"name", &T::name},
        Field{"bundleID", &T::bundleID},
        Field{"iconTemplateURL", &T::iconTemplateURL},
        Field{"latestBuildDate", &T::latestBuildDate},
    };
};

template <>
struct RecordDescription<ServiceAppFailure> {
    using T = ServiceAppFailure;
    static constexpr std::string_view typeName = "ServiceAppFailure";
    // The third argument attaches a sentence to that one field; fields given only a key and a
    // member carry none.
    static constexpr std::tuple fields{
        Field{"appID", &T::appID},
        Field{"appName", &T::appName},
        Field{"message", &T::message, "Why this app could not answer."},
    };
};

template <>
struct RecordDescription<ServiceWorkflow::Version> {
    using T = ServiceWorkflow::Version;
    // A nested type is named Outer.Inner, so its description reads
    // OrvantaMCPService.ServiceWorkflow.Version(name: ..., version: ...).
    static constexpr std::string_view typeName = "ServiceWorkflow.Version";
    static constexpr std::tuple fields{
        Field{"name", &T::name},
        Field{"version", &T::version},
    };
};

template <>
struct RecordDescription<ServiceWorkflow> {
    using T = ServiceWorkflow;
    static constexpr std::string_view typeName = "ServiceWorkflow";
    // Ten entries in declaration order; a member left out here would simply be missing from this
    // record's description.
    static constexpr std::tuple fields{
        Field{"id", &T::id},
        Field{"name", &T::name},
        Field{"appID", &T::appID},
        Field{"appName", &T::appName},
        Field{"isEnabled", &T::isEnabled},
        Field{"description", &T::description},
        Field{"xcodeVersion", &T::xcodeVersion},
        Field{"macOSVersion", &T::macOSVersion},
        Field{"scmRepositoryID", &T::scmRepositoryID},
        Field{"lastModifiedDate", &T::lastModifiedDate},
    };
};

template <>
struct RecordDescription<ServiceWorkflowFailure> {
    using T = ServiceWorkflowFailure;
    static constexpr std::string_view typeName = "ServiceWorkflowFailure";
    static constexpr std::tuple fields{
        Field{"appID", &T::appID},
        Field{"appName", &T::appName},
        Field{"workflowID", &T::workflowID},
        Field{"workflowName", &T::workflowName},
        Field{"message", &T::message, "Why this workflow could not answer."},
    };
};

template <>
struct RecordDescription<ServiceWorkflowList> {
    using T = ServiceWorkflowList;
    static constexpr std::string_view typeName = "ServiceWorkflowList";
    // Successes first, then per-workflow failures, e.g.
    // OrvantaMCPService.ServiceWorkflowList(workflows: [], failures: []) when both are empty.
    static constexpr std::tuple fields{
        Field{"workflows", &T::workflows},
        Field{"failures", &T::failures},
    };
};

template <>
struct RecordDescription<ServiceBuildRun> {
    using T = ServiceBuildRun;
    static constexpr std::string_view typeName = "ServiceBuildRun";
    // Seventeen entries, written in this order, so a fully set run makes a long single-line
    // description.
    static constexpr std::tuple fields{
        Field{"id", &T::id},
        Field{"runID", &T::runID},
        Field{"number", &T::number},
        Field{"appID", &T::appID},
        Field{"appName", &T::appName},
        Field{"workflowID", &T::workflowID},
        Field{"workflowName", &T::workflowName},
        Field{"status", &T::status},
        Field{"startReason", &T::startReason},
        Field{"branch", &T::branch},
        Field{"startedDate", &T::startedDate},
        Field{"finishedDate", &T::finishedDate},
        Field{"durationSeconds", &T::durationSeconds},
        Field{"commitSHA", &T::commitSHA},
        Field{"commitMessage", &T::commitMessage},
        Field{"pullRequestID", &T::pullRequestID},
        Field{"isComplete", &T::isComplete},
    };
};

template <>
struct RecordDescription<ServiceBuildRunList> {
    using T = ServiceBuildRunList;
    static constexpr std::string_view typeName = "ServiceBuildRunList";
    static constexpr std::tuple fields{
        Field{"runs", &T::runs},
        Field{"failures", &T::failures},
    };
};

template <>
struct RecordDescription<ServiceBuildAction::IssueCounts> {
    using T = ServiceBuildAction::IssueCounts;
    static constexpr std::string_view typeName = "ServiceBuildAction.IssueCounts";
    // Four counts written as key: value pairs nested inside the enclosing action's description.
    static constexpr std::tuple fields{
        Field{"errorCount", &T::errorCount},
        Field{"warningCount", &T::warningCount},
        Field{"analyzerWarningCount", &T::analyzerWarningCount},
        Field{"testFailureCount", &T::testFailureCount},
    };
};

template <>
struct RecordDescription<ServiceBuildAction::Artifact> {
    using T = ServiceBuildAction::Artifact;
    static constexpr std::string_view typeName = "ServiceBuildAction.Artifact";
    // Only downloadURL, fileType and fileSize carry a field sentence; fileName has none.
    static constexpr std::tuple fields{
        Field{"downloadURL", &T::downloadURL,
              "Where to download the file from. This is a short-lived App Store Connect link, so it has to be "
              "followed before it expires rather than stored. Absent when the account named the file but offered "
              "no link for it."},
        Field{"fileName", &T::fileName},
        Field{"fileType", &T::fileType, "What kind of file it is."},
        Field{"fileSize", &T::fileSize, "The file's size in bytes."},
    };
};

template <>
struct RecordDescription<ServiceBuildAction> {
    using T = ServiceBuildAction;
    static constexpr std::string_view typeName = "ServiceBuildAction";
    // A member whose type has its own RecordDescription is written as a full module-qualified
    // record nested inside this one.
    static constexpr std::tuple fields{
        Field{"id", &T::id},
        Field{"name", &T::name},
        Field{"actionType", &T::actionType},
        Field{"status", &T::status},
        Field{"startedDate", &T::startedDate},
        Field{"finishedDate", &T::finishedDate},
        Field{"durationSeconds", &T::durationSeconds},
        Field{"isRequiredToPass", &T::isRequiredToPass},
        Field{"issueCounts", &T::issueCounts},
        Field{"artifacts", &T::artifacts},
        Field{"artifactsFailureMessage", &T::artifactsFailureMessage},
    };
};

template <>
struct RecordDescription<ServiceBuildRunDetails::Commit> {
    using T = ServiceBuildRunDetails::Commit;
    static constexpr std::string_view typeName = "ServiceBuildRunDetails.Commit";
    // webURL's sentence is the only field sentence in the commit record.
    static constexpr std::tuple fields{
        Field{"commitSHA", &T::commitSHA},
        Field{"message", &T::message},
        Field{"webURL", &T::webURL, "Where the commit can be read in the hosting provider."},
        Field{"authorName", &T::authorName},
        Field{"committerName", &T::committerName},
    };
};

template <>
struct RecordDescription<ServiceBuildRunDetails> {
    using T = ServiceBuildRunDetails;
    static constexpr std::string_view typeName = "ServiceBuildRunDetails";
    // run comes first, so its whole nested record is written before the rest of the details.
    static constexpr std::tuple fields{
        Field{"run", &T::run},
        Field{"createdDate", &T::createdDate},
        Field{"gitReferenceID", &T::gitReferenceID},
        Field{"sourceCommit", &T::sourceCommit},
        Field{"destinationCommit", &T::destinationCommit},
        Field{"actions", &T::actions},
        Field{"actionsFailureMessage", &T::actionsFailureMessage},
    };
};

template <>
struct RecordDescription<ServiceConnectionStatus::Credentials> {
    using T = ServiceConnectionStatus::Credentials;
    static constexpr std::string_view typeName = "ServiceConnectionStatus.Credentials";
    static constexpr std::tuple fields{
        Field{"isBiometricProtected", &T::isBiometricProtected},
        Field{"isCredentialSyncEnabled", &T::isCredentialSyncEnabled},
    };
};

template <>
struct RecordDescription<ServiceConnectionStatus> {
    using T = ServiceConnectionStatus;
    static constexpr std::string_view typeName = "ServiceConnectionStatus";
    static constexpr std::tuple fields{
        Field{"session", &T::session},
        Field{"credentials", &T::credentials},
        Field{"verification", &T::verification},
        Field{"verificationMessage", &T::verificationMessage},
    };
};

// The installer manifest's entry; published by the maker, read by the
// companion, with the same strict reading as the link's messages.
template <>
struct RecordDescription<MCPServerVersion> {
    using T = MCPServerVersion;
    static constexpr std::string_view typeName = "MCPServerVersion";
    static constexpr std::tuple fields{
        Field{"version", &T::version},
        Field{"build", &T::build},
        Field{"releaseDate", &T::releaseDate},
        Field{"minimumSystemVersion", &T::minimumSystemVersion},
        Field{"minimumAppVersion", &T::minimumAppVersion},
        Field{"url", &T::url},
        Field{"size", &T::size},
        Field{"sha256", &T::sha256},
        Field{"notes", &T::notes},
    };
};

template <>
struct RecordDescription<ServiceRemoteError> {
    using T = ServiceRemoteError;
    static constexpr std::string_view typeName = "ServiceRemoteError";
    // A single labelled field, so the record reads OrvantaMCPService.ServiceRemoteError(message:
    // ...).
    static constexpr std::tuple fields{Field{"message", &T::message}};
};

// The values of each case of the enumerations with values.

template <>
struct RecordDescription<ServiceError::Message> : UnlabelledValue<&ServiceError::Message::text> {};
// UnlabelledValue entries are written without a key, like the
// runs(OrvantaMCPService.ServiceBuildRunList(...)) form, so this case reads message(...) rather
// than message(text: ...).
template <>
struct RecordDescription<ServiceError::UnsupportedRequest> : UnlabelledValue<&ServiceError::UnsupportedRequest::request> {};
template <>
struct RecordDescription<ServiceError::AppUnavailable> : UnlabelledValue<&ServiceError::AppUnavailable::detail> {};
// The wrapped error is written straight after the case name inside parentheses, with no label.
template <>
struct RecordDescription<ServiceClientError::Service> : UnlabelledValue<&ServiceClientError::Service::error> {};
template <>
struct RecordDescription<ServiceClientError::Transport> : UnlabelledValue<&ServiceClientError::Transport::error> {};

// Case values carry no typeName: they follow the case name, as echo(message: ...), instead of
// being written as a module-qualified record.
template <>
struct RecordDescription<ServiceRequest::Echo> {
    static constexpr std::tuple fields{Field{"message", &ServiceRequest::Echo::message}};
};

template <>
struct RecordDescription<ServiceRequest::SetHTTPPort> {
    static constexpr std::tuple fields{Field{"port", &ServiceRequest::SetHTTPPort::port}};
};

template <>
struct RecordDescription<ServiceResponse::ServerInfo> {
    static constexpr std::tuple fields{Field{"version", &ServiceResponse::ServerInfo::version}};
};

template <>
struct RecordDescription<ServiceResponse::Echo> {
    static constexpr std::tuple fields{Field{"message", &ServiceResponse::Echo::message}};
};

template <>
struct RecordDescription<ServiceResponse::HTTPEndpoint> {
    using T = ServiceResponse::HTTPEndpoint;
    // Labelled values are separated by a comma and a space, in this order: port, then didFallBack.
    static constexpr std::tuple fields{Field{"port", &T::port}, Field{"didFallBack", &T::didFallBack}};
};

// Like AppResponse::Failure, a failure reply writes its error as the case's lone unlabelled value.
template <>
struct RecordDescription<ServiceResponse::Failure> : UnlabelledValue<&ServiceResponse::Failure::error> {};

// Only request cases that carry values appear here; Ping and Apps have no entry and describe as
// their bare case name, as in apps.
template <>
struct RecordDescription<AppRequest::Workflows> {
    // With no appID the text reads workflows(appID: nil).
    static constexpr std::tuple fields{Field{"appID", &AppRequest::Workflows::appID}};
};

template <>
struct RecordDescription<AppRequest::Runs> {
    using T = AppRequest::Runs;
    static constexpr std::tuple fields{Field{"appID", &T::appID}, Field{"workflowID", &T::workflowID},
                                       Field{"dateRange", &T::dateRange}};
};

template <>
struct RecordDescription<AppRequest::RunDetails> {
    using T = AppRequest::RunDetails;
    static constexpr std::tuple fields{Field{"appID", &T::appID}, Field{"workflowID", &T::workflowID},
                                       Field{"runID", &T::runID}};
};

template <>
struct RecordDescription<AppRequest::ConnectionStatus> {
    // verify is written as true or false, e.g. connectionStatus(verify: true).
    static constexpr std::tuple fields{Field{"verify", &AppRequest::ConnectionStatus::verify}};
};

// Every AppResponse success case except ok holds one unlabelled value, so a reply reads
// apps([OrvantaMCPService.ServiceApp(id: ...), ...]) with the list written directly.
template <>
struct RecordDescription<AppResponse::Apps> : UnlabelledValue<&AppResponse::Apps::apps> {};
template <>
struct RecordDescription<AppResponse::Workflows> : UnlabelledValue<&AppResponse::Workflows::list> {};
template <>
struct RecordDescription<AppResponse::Runs> : UnlabelledValue<&AppResponse::Runs::list> {};
template <>
struct RecordDescription<AppResponse::RunDetails> : UnlabelledValue<&AppResponse::RunDetails::details> {};
template <>
struct RecordDescription<AppResponse::ConnectionStatus> : UnlabelledValue<&AppResponse::ConnectionStatus::status> {};
template <>
struct RecordDescription<AppResponse::Failure> : UnlabelledValue<&AppResponse::Failure::error> {};

}  // namespace orvanta

namespace orvanta::companion {

// Declared but not defined here; only types given a specialisation have names, and only they
// satisfy CaseEnum.
template <class T>
struct Cases;

// Any type with a Cases specialisation; DescriptionWriter uses it as its last branch, writing the
// case name and then the held case's values.
template <class T>
concept CaseEnum = requires { Cases<T>::names; };

// Enumerations with values: their case names.

template <>
struct Cases<ServiceError> {
    // Five names for ServiceError's variant alternatives in order; signedOut and locked have no
    // value entry above and describe as their bare names.
    static constexpr std::array<std::string_view, 5> names{
        "message", "unsupportedRequest", "signedOut", "locked", "appUnavailable"};
};

template <>
struct Cases<ServiceClientError> {
    // cancelled has no value entry above and reads as the bare name cancelled.
    static constexpr std::array<std::string_view, 3> names{"service", "transport", "cancelled"};
};

template <>
struct Cases<ServiceRequest> {
    // Of these six, only echo and setHTTPPort have value entries above.
    static constexpr std::array<std::string_view, 6> names{
        "ping", "registerApp", "serverInfo", "echo", "httpEndpoint", "setHTTPPort"};
};

template <>
struct Cases<ServiceResponse> {
    // ok stands alone; serverInfo, echo, httpEndpoint and failure have value entries above.
    static constexpr std::array<std::string_view, 5> names{"ok", "serverInfo", "echo", "httpEndpoint", "failure"};
};

template <>
struct Cases<AppRequest> {
    // Must match AppRequest::value alternative by alternative: Ping, Apps, Workflows, Runs,
    // RunDetails, ConnectionStatus.
    static constexpr std::array<std::string_view, 6> names{
        "ping", "apps", "workflows", "runs", "runDetails", "connectionStatus"};
};

template <>
struct Cases<AppResponse> {
    // One name per AppResponse alternative in the same order; failure is last, as Failure is last
    // in the variant.
    static constexpr std::array<std::string_view, 7> names{
        "ok", "apps", "workflows", "runs", "runDetails", "connectionStatus", "failure"};
};

// The name of the case a value holds.
template <CaseEnum T>
[[nodiscard]] constexpr std::string_view caseNameOf(const T& value) {
    // The array length must equal the number of variant alternatives, since index() is used
    // unchecked; e.g. AppResponse::failure(error) holds index 6, giving failure.
    return Cases<T>::names[value.value.index()];
}

}  // namespace orvanta::companion
