#pragma once
// The one error inside a tool call: a refused argument, a failed request to
// the companion application, or a report that can't be encoded. Every one
// becomes a failure result, never a protocol error.

#include <variant>

#include "OrvantaMCPHost/Tools/ToolArgumentError.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/Records/ServiceClientError.h"
#include "OrvantaMCPService/Records/ServiceError.h"
#include "platform/Expected.h"

namespace orvanta {

struct ToolFailure {
    struct Arguments {
        ToolArgumentError error;
        friend bool operator==(const Arguments&, const Arguments&) = default;
    };
    struct Client {
        ServiceClientError error;
        friend bool operator==(const Client&, const Client&) = default;
    };
    struct Report {
        ServiceError error;
        friend bool operator==(const Report&, const Report&) = default;
    };

    std::variant<Arguments, Client, Report> value;

    [[nodiscard]] static ToolFailure arguments(ToolArgumentError error) { return {Arguments{std::move(error)}}; }
    [[nodiscard]] static ToolFailure client(ServiceClientError error) { return {Client{std::move(error)}}; }
    [[nodiscard]] static ToolFailure report(ServiceError error) { return {Report{std::move(error)}}; }

    // The sentence the client reads.
    [[nodiscard]] std::string sentence() const;
    // The failure result: that sentence as the only content, with the error flag.
    [[nodiscard]] ToolResult result() const { return ToolResult::failure(sentence()); }

    friend bool operator==(const ToolFailure&, const ToolFailure&) = default;
};

// A tool's answer: the success result, or the failure result of the failure.
[[nodiscard]] inline ToolResult resultOrFailure(Expected<ToolResult, ToolFailure> outcome) {
    return outcome ? std::move(*outcome) : outcome.error().result();
}

}  // namespace orvanta
