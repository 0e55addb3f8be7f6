#include "OrvantaMCPHost/Fixture/FixtureAppProvider.h"

namespace orvanta {
namespace {

// The rules travel by value into the frame, so a reply may outlive the provider.
asio::awaitable<Expected<AppResponse, ServiceClientError>> reply(std::shared_ptr<const FixtureRules> rules,
                                                                 AppRequest request) {
    FixtureAnswer answer = rules->answer(request);
    if (answer.behaviour == FixtureAnswer::Behaviour::disconnect) {
        // What the live link reports when the companion drops mid-request.
        co_return unexpected(
            ServiceClientError::transport(ServiceRemoteError{"XPC Mach connection error: Connection invalid"}));
    }
    const bool hangs = answer.behaviour == FixtureAnswer::Behaviour::hang;  // until the caller gives up
    if ((hangs || answer.delay.count() > 0) && !co_await waitToAnswer(hangs, answer.delay)) {
        co_return unexpected(ServiceClientError::cancelled());
    }
    co_return *answer.reply;
}

}  // namespace

asio::awaitable<Expected<AppResponse, ServiceClientError>> FixtureAppProvider::send(AppRequest request) {
    return reply(rules_, std::move(request));
}

}  // namespace orvanta
