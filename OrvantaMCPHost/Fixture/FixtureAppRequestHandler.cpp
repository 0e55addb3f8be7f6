#include "OrvantaMCPHost/Fixture/FixtureAppRequestHandler.h"

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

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
    if (!answers || answer.delay.count() > 0) {
        asio::steady_timer timer(co_await asio::this_coro::executor);
        if (answers) {
            timer.expires_after(answer.delay);
        } else {
            timer.expires_at(asio::steady_timer::time_point::max());  // no answer, ever
        }
        asio::error_code error;
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, error));
        if (error || !answers) {
            co_return unexpected(ServiceError::message("The fixture stopped before answering."));
        }
    }
    if (!answer.reply) {
        co_return unexpected(ServiceError::message(answer.reply.error().errorDescription()));
    }
    co_return std::move(*answer.reply);
}

}  // namespace orvanta
