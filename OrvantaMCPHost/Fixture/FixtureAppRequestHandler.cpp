#include "OrvantaMCPHost/Fixture/FixtureAppRequestHandler.h"

namespace orvanta {

asio::awaitable<Expected<AppResponse, ServiceError>> FixtureAppRequestHandler::handle(AppRequest request) {
    if (hooks_.onRequest) {
        hooks_.onRequest(request);
    }
    FixtureAnswer answer = rules_->answer(request);
    const bool answers = answer.behaviour == FixtureAnswer::Behaviour::reply;
    if (answer.behaviour == FixtureAnswer::Behaviour::disconnect && hooks_.onDisconnect) {
        hooks_.onDisconnect();
    }
    if ((!answers || answer.delay.count() > 0) && !co_await waitToAnswer(!answers, answer.delay)) {
        co_return unexpected(ServiceError::message("The fixture stopped before answering."));
    }
    if (!answer.reply) {
        co_return unexpected(ServiceError::message(answer.reply.error().errorDescription()));
    }
    co_return std::move(*answer.reply);
}

}  // namespace orvanta
