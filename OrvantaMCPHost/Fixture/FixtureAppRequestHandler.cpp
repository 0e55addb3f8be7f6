#include "OrvantaMCPHost/Fixture/FixtureAppRequestHandler.h"

namespace orvanta {

// The g++ 12 false positive on asio's coroutine frames (platform/EventLoop.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
asio::awaitable<Expected<AppAnswer, ServiceError>> FixtureAppRequestHandler::handle(AppRequest request) {
    const std::string asked = requestText(request);
    if (hooks_.onRequest) {
        hooks_.onRequest(asked);
    }
    FixtureAnswer answer = rules_->answer(asked);
    const bool answers = answer.behaviour == FixtureAnswer::Behaviour::reply;
    if (answer.behaviour == FixtureAnswer::Behaviour::disconnect && hooks_.onDisconnect) {
        hooks_.onDisconnect();
    }
    if ((!answers || answer.delay.count() > 0) && !co_await waitToAnswer(!answers, answer.delay)) {
        co_return unexpected(ServiceError::message("The fixture stopped before answering."));
    }
    if (answer.payload) {
        co_return AppAnswer(std::move(answer.payload));
    }
    // One that cannot be written goes as it is: its writing fails again and
    // nothing is sent, so the server's own time-out ends its wait.
    const auto& reply = *answer.reply;
    if (!reply) {
        co_return unexpected(ServiceError::message(reply.error().errorDescription()));
    }
    co_return *reply;
}
#pragma GCC diagnostic pop

}  // namespace orvanta
