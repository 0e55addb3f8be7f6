/*
 * Models each request the companion sends as one alternative of a variant, with a static factory
 * per case, a case name and description for logs, and an `is<Case>()` test. Cases with no payload
 * are empty structs so that every alternative can default its equality, which lets whole requests
 * be compared member by member.
 */
#pragma once
// What the companion application asks the server application.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace orvanta {

struct ServiceRequest {
    struct Ping {
        friend bool operator==(const Ping&, const Ping&) = default;
    };
    struct RegisterApp {
        friend bool operator==(const RegisterApp&, const RegisterApp&) = default;
    };
    struct ServerInfo {
        friend bool operator==(const ServerInfo&, const ServerInfo&) = default;
    };
    struct Echo {
        std::string message;
        friend bool operator==(const Echo&, const Echo&) = default;
    };
    struct HTTPEndpoint {
        friend bool operator==(const HTTPEndpoint&, const HTTPEndpoint&) = default;
    };
    struct SetHTTPPort {
        std::int64_t port = 0;  // unchecked here: the receiver owns the range check
        friend bool operator==(const SetHTTPPort&, const SetHTTPPort&) = default;
    };

    // Holds exactly one case at a time. A default-constructed request holds `Ping`, since it is
    // the first alternative.
    std::variant<Ping, RegisterApp, ServerInfo, Echo, HTTPEndpoint, SetHTTPPort> value;

    [[nodiscard]] static ServiceRequest ping();
    [[nodiscard]] static ServiceRequest registerApp();
    [[nodiscard]] static ServiceRequest serverInfo();
    [[nodiscard]] static ServiceRequest echo(std::string message);
    [[nodiscard]] static ServiceRequest httpEndpoint();
    [[nodiscard]] static ServiceRequest setHTTPPort(std::int64_t port);

    [[nodiscard]] std::string_view caseName() const;
    // E.g. `ping`, `setHTTPPort(port: 9000)`.
    [[nodiscard]] std::string descriptionText() const;

    // True only when `value` holds exactly `Case`. Asking with a type that is not one of the
    // variant's alternatives does not compile.
    template <class Case>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<Case>(value);
    }

    // Two requests are equal only when they hold the same case and that case's fields are equal,
    // so `echo("a")` equals `echo("a")` but not `echo("b")`.
    friend bool operator==(const ServiceRequest&, const ServiceRequest&) = default;
};

}  // namespace orvanta
