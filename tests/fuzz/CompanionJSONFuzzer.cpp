// Decoding of every companion message and record from its wire text. What
// decodes must encode, and its wire text must decode to the same value; text
// is refused as malformed exactly when nlohmann's parser refuses it.
//
// Input: one byte choosing the type, then the wire text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "OrvantaMCPService/CompanionJSON.h"
#include "OrvantaMCPService/DescriptionText.h"

namespace {

using namespace orvanta;
using orvanta::fuzz::require;

template <class T>
void decodeAs(std::string_view text) {
    const auto value = decodeMessage<T>(text);
    const bool malformed = !value && value.error().description.starts_with("The given data was not valid JSON");
    require(malformed != nlohmann::json::accept(text), "the text reader accepts exactly what nlohmann accepts");
    if (!value) {
        require(!value.error().descriptionText().empty(), "a decoding failure has a description");
        return;
    }
    (void)companion::descriptionText(*value);
    const auto wire = encodeMessage(*value);
    require(wire.has_value(), "a decoded value encodes");
    const auto again = decodeMessage<T>(*wire);
    require(again.has_value() && *again == *value, "an encoded value decodes to itself");
}

template <class... T>
struct TypeList {};

using CompanionTypes =
    TypeList<AppRequest, AppResponse, ServiceRequest, ServiceResponse, ServiceError, ServiceApp, ServiceAppFailure,
             ServiceWorkflow, ServiceWorkflow::Version, ServiceWorkflowFailure, ServiceWorkflowList, ServiceBuildRun,
             ServiceBuildRun::Status, ServiceBuildRun::StartReason, ServiceBuildRunDateRange, ServiceBuildRunList,
             ServiceBuildAction, ServiceBuildAction::ActionType, ServiceBuildAction::IssueCounts,
             ServiceBuildAction::Artifact, ServiceBuildAction::Artifact::FileType, ServiceBuildRunDetails,
             ServiceBuildRunDetails::Commit, ServiceConnectionStatus, ServiceConnectionStatus::Credentials,
             ServiceConnectionStatus::Session, ServiceConnectionStatus::Verification>;

template <class... T>
void decodeAsType(std::size_t index, std::string_view text, TypeList<T...>) {
    std::size_t position = 0;
    index %= sizeof...(T);
    ((position++ == index ? decodeAs<T>(text) : void()), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvanta::fuzz::FuzzInput input(data, size);
    const std::size_t type = input.takeByte();
    decodeAsType(type, input.rest(), CompanionTypes{});
    return 0;
}
