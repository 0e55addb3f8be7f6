#pragma once
// A stand-in companion application for tests and the test server: serves
// the five tool questions from fixture rules, through the same request and
// reply records and the same reply unwrapping as the live link.

#include <asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OrvantaMCPHost/Fixture/FixtureRules.h"
#include "OrvantaMCPService/Link/AppRequestProviders.h"

namespace orvanta {

class FixtureAppProvider final : public AppRequestProviders {
public:
    explicit FixtureAppProvider(FixtureRules rules) : rules_(std::make_shared<const FixtureRules>(std::move(rules))) {}

    // The reply to one request, after the rule's delay on a timer of the
    // awaiting coroutine's executor. A cancelled wait is `cancelled`.
    [[nodiscard]] asio::awaitable<Expected<AppResponse, ServiceClientError>> send(AppRequest request) override;

private:
    std::shared_ptr<const FixtureRules> rules_;
};

}  // namespace orvanta
