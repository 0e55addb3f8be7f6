#pragma once
// The companion application's answers, played from fixture rules: what the
// fixture companion program hands its MCPServiceClient. A "hang" rule never
// answers; a "disconnect" rule asks the holder to drop the connection
// instead of answering. Replies go out as the rules wrote them, once, when
// they were made.

#include <functional>
#include <memory>
#include <string_view>

#include "OrvantaMCPHost/Fixture/FixtureRules.h"
#include "OrvantaMCPService/Link/AppRequestHandling.h"

namespace orvanta {

class FixtureAppRequestHandler final : public AppRequestHandling {
public:
    struct Hooks {
        std::function<void(std::string_view requestText)> onRequest;  // every request, as it arrives
        std::function<void()> onDisconnect;                           // a "disconnect" rule matched
    };

    FixtureAppRequestHandler(FixtureRules rules, Hooks hooks)
        : rules_(std::make_shared<const FixtureRules>(std::move(rules))), hooks_(std::move(hooks)) {}

    asio::awaitable<Expected<AppAnswer, ServiceError>> handle(AppRequest request) override;

private:
    std::shared_ptr<const FixtureRules> rules_;
    Hooks hooks_;
};

}  // namespace orvanta
