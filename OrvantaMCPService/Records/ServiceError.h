#pragma once
// The companion protocol's own error: it travels inside `failure` replies and
// each case renders one user-facing sentence.

#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace orvanta {

struct ServiceClientError;
struct ServiceRemoteError;
struct CodingError;

struct ServiceError {
    struct Message {
        std::string text;
        friend bool operator==(const Message&, const Message&) = default;
    };
    struct UnsupportedRequest {
        std::string request;  // the description text of the request
        friend bool operator==(const UnsupportedRequest&, const UnsupportedRequest&) = default;
    };
    struct SignedOut {
        friend bool operator==(const SignedOut&, const SignedOut&) = default;
    };
    struct Locked {
        friend bool operator==(const Locked&, const Locked&) = default;
    };
    struct AppUnavailable {
        std::string detail;
        friend bool operator==(const AppUnavailable&, const AppUnavailable&) = default;
    };

    std::variant<Message, UnsupportedRequest, SignedOut, Locked, AppUnavailable> value;

    [[nodiscard]] static ServiceError message(std::string text);
    [[nodiscard]] static ServiceError unsupportedRequest(std::string request);
    [[nodiscard]] static ServiceError signedOut();
    [[nodiscard]] static ServiceError locked();
    [[nodiscard]] static ServiceError appUnavailable(std::string detail);

    // Any error as a ServiceError: a ServiceError stays itself, anything else
    // becomes `message` with that error's description text.
    [[nodiscard]] static ServiceError wrapping(const ServiceError& error);
    [[nodiscard]] static ServiceError wrapping(const ServiceClientError& error);
    [[nodiscard]] static ServiceError wrapping(const ServiceRemoteError& error);
    [[nodiscard]] static ServiceError wrapping(const CodingError& error);
    [[nodiscard]] static ServiceError wrapping(const std::error_code& error);
    [[nodiscard]] static ServiceError wrapping(std::string_view description);

    // The sentence users read.
    [[nodiscard]] std::string displayMessage() const;
    // The value written out, e.g. `unsupportedRequest("ping")`.
    [[nodiscard]] std::string descriptionText() const;
    [[nodiscard]] std::string_view caseName() const;

    template <class Case>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<Case>(value);
    }

    friend bool operator==(const ServiceError&, const ServiceError&) = default;
};

}  // namespace orvanta
