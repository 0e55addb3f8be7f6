/*
 * Schema and Cases are declared without a body, so a type gains them only through a specialization
 * in this header, and the CaseValues, Record and CaseEnum concepts test exactly that. A record's
 * specialization pairs a typeName with a tuple of Field entries, each a wire key and a member
 * pointer of T. An enumeration with values gets a Cases name array, indexed by its variant's
 * alternative index. It also gets a Schema for each alternative that carries data, while empty
 * alternatives fall to the empty-value specialization. caseNameOf joins the two by mapping the
 * held alternative to its name.
 */
#pragma once
// The declared shape of every companion value, written once and read by the
// JSON encoder, the JSON decoder and the description text, so the three can
// never disagree about names or order.
//
// Schema<T>::fields lists a record's fields (or a case's values) in
// declaration order; records also carry their qualified type name.
// Cases<T>::names lists the case names of an enumeration with values, in the
// order of its variant's alternatives.

#include <array>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "OrvantaMCPService/AppRequest.h"
#include "OrvantaMCPService/FieldTable.h"
#include "OrvantaMCPService/MCPServerVersion.h"
#include "OrvantaMCPService/AppResponse.h"
#include "OrvantaMCPService/ServiceClientError.h"
#include "OrvantaMCPService/ServiceError.h"
#include "OrvantaMCPService/ServiceRemoteError.h"
#include "OrvantaMCPService/ServiceRequest.h"
#include "OrvantaMCPService/ServiceResponse.h"

namespace orvanta::companion {

// With no definition, Schema<X> for an unlisted X is incomplete, so the requires-expressions below
// are simply false for it rather than a hard error.
template <class T>
struct Schema;

// Likewise left undefined, so CaseEnum holds only for the enumerations given names below.
template <class T>
struct Cases;

// A value whose case has no values: nothing to read or write.
template <class T>
    requires std::is_empty_v<T>
struct Schema<T> {
    // An empty tuple gives any loop over fields nothing to visit, so such a case writes and reads
    // no keys.
    static constexpr std::tuple<> fields{};
};

// True for records and for every case alternative with a Schema, the empty ones included, since
// all of them expose fields.
template <class T>
concept CaseValues = requires { Schema<T>::fields; };

// Case alternatives have fields but no typeName, so they satisfy CaseValues without being Records;
// ServiceError::Message, for example, is not a Record.
template <class T>
concept Record = CaseValues<T> && requires { Schema<T>::typeName; };

// Holds only for the types given a Cases specialization in this header.
template <class T>
concept CaseEnum = requires { Cases<T>::names; };

// Records

template <>
struct Schema<ServiceApp> {
    using T = ServiceApp;
    // Nested types are named with a dot, as in ServiceWorkflow.Version for
    // ServiceWorkflow::Version below.
    static constexpr std::string_view typeName = "ServiceApp";
    // Each string is the exact wire key, so renaming one changes both the key that is written and
    // the key that is looked up when reading.
    static constexpr std::tuple fields{
        Field{"id", &T::id},
        Field{"name", &T::name},
        Field{"bundleID", &T::bundleID},
        Field{"iconTemplateURL", &T::iconTemplateURL},
        Field{"latestBuildDate", &T::latestBuildDate},
    };
};

template <>
struct Schema<ServiceAppFailure> {
    using T = ServiceAppFailure;
    static constexpr std::string_view typeName = "ServiceAppFailure";
    static constexpr std::tuple fields{
        Field{"appID", &T::appID},
        Field{"appName", &T::appName},
        Field{"message", &T::message},
    };
};

template <>
struct Schema<ServiceWorkflow::Version> {
    using T = ServiceWorkflow::Version;
    static constexpr std::string_view typeName = "ServiceWorkflow.Version";
    static constexpr std::tuple fields{
        Field{"name", &T::name},
        Field{"version", &T::version},
    };
};

template <>
struct Schema<ServiceWorkflow> {
    using T = ServiceWorkflow;
    static constexpr std::string_view typeName = "ServiceWorkflow";
    // Ten keys, kept in this order by every reader of the table; a member of ServiceWorkflow with
    // no Field entry here has no key on the wire.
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
struct Schema<ServiceWorkflowFailure> {
    using T = ServiceWorkflowFailure;
    static constexpr std::string_view typeName = "ServiceWorkflowFailure";
    // A workflow failure names both its app and its workflow, each by ID and by name, before the
    // message.
    static constexpr std::tuple fields{
        Field{"appID", &T::appID},
        Field{"appName", &T::appName},
        Field{"workflowID", &T::workflowID},
        Field{"workflowName", &T::workflowName},
        Field{"message", &T::message},
    };
};

template <>
struct Schema<ServiceWorkflowList> {
    using T = ServiceWorkflowList;
    static constexpr std::string_view typeName = "ServiceWorkflowList";
    static constexpr std::tuple fields{
        Field{"workflows", &T::workflows},
        Field{"failures", &T::failures},
    };
};

template <>
struct Schema<ServiceBuildRun> {
    using T = ServiceBuildRun;
    static constexpr std::string_view typeName = "ServiceBuildRun";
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
struct Schema<ServiceBuildRunList> {
    using T = ServiceBuildRunList;
    static constexpr std::string_view typeName = "ServiceBuildRunList";
    // Same two-key shape as ServiceWorkflowList, with runs in place of workflows.
    static constexpr std::tuple fields{
        Field{"runs", &T::runs},
        Field{"failures", &T::failures},
    };
};

template <>
struct Schema<ServiceBuildAction::IssueCounts> {
    using T = ServiceBuildAction::IssueCounts;
    static constexpr std::string_view typeName = "ServiceBuildAction.IssueCounts";
    static constexpr std::tuple fields{
        Field{"errorCount", &T::errorCount},
        Field{"warningCount", &T::warningCount},
        Field{"analyzerWarningCount", &T::analyzerWarningCount},
        Field{"testFailureCount", &T::testFailureCount},
    };
};

template <>
struct Schema<ServiceBuildAction::Artifact> {
    using T = ServiceBuildAction::Artifact;
    static constexpr std::string_view typeName = "ServiceBuildAction.Artifact";
    static constexpr std::tuple fields{
        Field{"downloadURL", &T::downloadURL},
        Field{"fileName", &T::fileName},
        Field{"fileType", &T::fileType},
        Field{"fileSize", &T::fileSize},
    };
};

template <>
struct Schema<ServiceBuildAction> {
    using T = ServiceBuildAction;
    static constexpr std::string_view typeName = "ServiceBuildAction";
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
struct Schema<ServiceBuildRunDetails::Commit> {
    using T = ServiceBuildRunDetails::Commit;
    static constexpr std::string_view typeName = "ServiceBuildRunDetails.Commit";
    // This commitSHA key belongs to the commit record and is separate from the commitSHA key of
    // ServiceBuildRun.
    static constexpr std::tuple fields{
        Field{"commitSHA", &T::commitSHA},
        Field{"message", &T::message},
        Field{"webURL", &T::webURL},
        Field{"authorName", &T::authorName},
        Field{"committerName", &T::committerName},
    };
};

template <>
struct Schema<ServiceBuildRunDetails> {
    using T = ServiceBuildRunDetails;
    static constexpr std::string_view typeName = "ServiceBuildRunDetails";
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
struct Schema<ServiceConnectionStatus::Credentials> {
    using T = ServiceConnectionStatus::Credentials;
    static constexpr std::string_view typeName = "ServiceConnectionStatus.Credentials";
    static constexpr std::tuple fields{
        Field{"isBiometricProtected", &T::isBiometricProtected},
        Field{"isCredentialSyncEnabled", &T::isCredentialSyncEnabled},
    };
};

template <>
struct Schema<ServiceConnectionStatus> {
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
struct Schema<MCPServerVersion> {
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
struct Schema<ServiceRemoteError> {
    using T = ServiceRemoteError;
    static constexpr std::string_view typeName = "ServiceRemoteError";
    // A one-member record still uses a named key, unlike the positional _0 keys of the case values
    // below.
    static constexpr std::tuple fields{Field{"message", &T::message}};
};

// Enumerations with values: case names, then the values of each case.

template <>
struct Cases<ServiceError> {
    // One name per alternative, in the variant's order: caseNameOf indexes this array by the
    // alternative index, so adding, removing or reordering alternatives without editing this list
    // gives cases the wrong names.
    static constexpr std::array<std::string_view, 5> names{
        "message", "unsupportedRequest", "signedOut", "locked", "appUnavailable"};
};
template <>
struct Schema<ServiceError::Message> {
    // A case holding one unnamed value uses the key _0, so a Message case carries its text under
    // _0.
    static constexpr std::tuple fields{Field{"_0", &ServiceError::Message::text}};
};
template <>
struct Schema<ServiceError::UnsupportedRequest> {
    static constexpr std::tuple fields{Field{"_0", &ServiceError::UnsupportedRequest::request}};
};
template <>
struct Schema<ServiceError::AppUnavailable> {
    // signedOut and locked get no specialization, so they are covered only by the empty-value
    // Schema, which applies only if their alternative types are empty.
    static constexpr std::tuple fields{Field{"_0", &ServiceError::AppUnavailable::detail}};
};

template <>
struct Cases<ServiceClientError> {
    // cancelled, the third name, has no Schema below and so relies on the empty-value
    // specialization.
    static constexpr std::array<std::string_view, 3> names{"service", "transport", "cancelled"};
};
template <>
struct Schema<ServiceClientError::Service> {
    // Service and Transport each wrap their one value under _0.
    static constexpr std::tuple fields{Field{"_0", &ServiceClientError::Service::error}};
};
template <>
struct Schema<ServiceClientError::Transport> {
    static constexpr std::tuple fields{Field{"_0", &ServiceClientError::Transport::error}};
};

template <>
struct Cases<ServiceRequest> {
    // Of these six, only echo and setHTTPPort have Schemas here, and they use the named keys
    // message and port instead of _0.
    static constexpr std::array<std::string_view, 6> names{
        "ping", "registerApp", "serverInfo", "echo", "httpEndpoint", "setHTTPPort"};
};
template <>
struct Schema<ServiceRequest::Echo> {
    static constexpr std::tuple fields{Field{"message", &ServiceRequest::Echo::message}};
};
template <>
struct Schema<ServiceRequest::SetHTTPPort> {
    static constexpr std::tuple fields{Field{"port", &ServiceRequest::SetHTTPPort::port}};
};

template <>
struct Cases<ServiceResponse> {
    // Only ok lacks a Schema below; failure wraps its error under _0 like the error enumerations
    // do.
    static constexpr std::array<std::string_view, 5> names{"ok", "serverInfo", "echo", "httpEndpoint", "failure"};
};
template <>
struct Schema<ServiceResponse::ServerInfo> {
    static constexpr std::tuple fields{Field{"version", &ServiceResponse::ServerInfo::version}};
};
template <>
struct Schema<ServiceResponse::Echo> {
    static constexpr std::tuple fields{Field{"message", &ServiceResponse::Echo::message}};
};
template <>
struct Schema<ServiceResponse::HTTPEndpoint> {
    using T = ServiceResponse::HTTPEndpoint;
    // The one case here with two values: both keys are named, with port first.
    static constexpr std::tuple fields{Field{"port", &T::port}, Field{"didFallBack", &T::didFallBack}};
};
template <>
struct Schema<ServiceResponse::Failure> {
    static constexpr std::tuple fields{Field{"_0", &ServiceResponse::Failure::error}};
};

template <>
struct Cases<AppRequest> {
    // ping and apps have no Schema below; the other four cases take their keys from the
    // specializations that follow.
    static constexpr std::array<std::string_view, 6> names{
        "ping", "apps", "workflows", "runs", "runDetails", "connectionStatus"};
};
template <>
struct Schema<AppRequest::Workflows> {
    static constexpr std::tuple fields{Field{"appID", &AppRequest::Workflows::appID}};
};
template <>
struct Schema<AppRequest::Runs> {
    using T = AppRequest::Runs;
    static constexpr std::tuple fields{
        Field{"appID", &T::appID},
        Field{"workflowID", &T::workflowID},
        Field{"dateRange", &T::dateRange},
    };
};
template <>
struct Schema<AppRequest::RunDetails> {
    using T = AppRequest::RunDetails;
    // runDetails carries appID and workflowID alongside runID, so all three keys must be present.
    static constexpr std::tuple fields{
        Field{"appID", &T::appID},
        Field{"workflowID", &T::workflowID},
        Field{"runID", &T::runID},
    };
};
template <>
struct Schema<AppRequest::ConnectionStatus> {
    static constexpr std::tuple fields{Field{"verify", &AppRequest::ConnectionStatus::verify}};
};

template <>
struct Cases<AppResponse> {
    // Apart from ok in place of ping, the names match AppRequest's, and failure is added as the
    // seventh case.
    static constexpr std::array<std::string_view, 7> names{
        "ok", "apps", "workflows", "runs", "runDetails", "connectionStatus", "failure"};
};
template <>
struct Schema<AppResponse::Apps> {
    // Each response case wraps its one value under _0, unlike the named keys of the matching
    // requests.
    static constexpr std::tuple fields{Field{"_0", &AppResponse::Apps::apps}};
};
template <>
struct Schema<AppResponse::Workflows> {
    static constexpr std::tuple fields{Field{"_0", &AppResponse::Workflows::list}};
};
template <>
struct Schema<AppResponse::Runs> {
    static constexpr std::tuple fields{Field{"_0", &AppResponse::Runs::list}};
};
template <>
struct Schema<AppResponse::RunDetails> {
    static constexpr std::tuple fields{Field{"_0", &AppResponse::RunDetails::details}};
};
template <>
struct Schema<AppResponse::ConnectionStatus> {
    static constexpr std::tuple fields{Field{"_0", &AppResponse::ConnectionStatus::status}};
};
template <>
struct Schema<AppResponse::Failure> {
    static constexpr std::tuple fields{Field{"_0", &AppResponse::Failure::error}};
};

// The name of the case a value holds.
template <CaseEnum T>
[[nodiscard]] constexpr std::string_view caseNameOf(const T& value) {
    // Uses the variant's active alternative index: an AppResponse holding its second alternative
    // gives index 1 and the name apps.
    return Cases<T>::names[value.value.index()];
}

}  // namespace orvanta::companion
