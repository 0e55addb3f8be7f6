#pragma once
// Serving one end of the link, alike for both: a received message is decoded
// as the request this end expects, handed to the end's dispatcher in a
// coroutine of its own (so several are answered at once, in any order), and
// answered with the dispatcher's response. A message that does not decode is
// answered at once with "Undecodable request: ..." and its connection kept.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <utility>

#include "OrvantaMCPService/PayloadEnvelope.h"
#include "OrvantaMCPService/ServiceError.h"
#include "platform/service/ServiceConnection.h"

namespace orvanta {

// Answers a received message: the reply made from it, the response under
// "payload", sent on the connection the message came from. Nothing is sent
// when the sender waits for no reply, the response cannot be encoded, or the
// connection is gone; the sender's own time-out then ends its wait.
template <class Response>
void replyTo(const platform::ServiceMessage& message, const Response& response) {
    auto reply = message.makeReply();
    if (!reply) {
        return;
    }
    if (!encodePayload(response, reply->body())) {
        return;
    }
    if (auto connection = message.remoteConnection()) {
        connection->send(std::move(*reply));
    }
}

// Computes the response with `respond` (a coroutine) and replies with it.
template <class Respond, class Request>
asio::awaitable<void> respondAndReply(Respond respond, Request request, platform::ServiceMessage replyingTo) {
    const auto response = co_await respond(std::move(request));
    replyTo(replyingTo, response);
}

// `dispatcher.dispatch(request, message)` answers a decoded request;
// `beforeDispatch(request, message)` runs first, in this call.
template <class Request, class Response, class Dispatcher, class BeforeDispatch>
void serve(platform::ServiceMessage message, const asio::any_io_executor& executor, const Dispatcher& dispatcher,
           BeforeDispatch beforeDispatch) {
    auto request = decodePayload<Request>(message.body());
    if (!request) {
        replyTo(message, Response::failure(ServiceError::message("Undecodable request: " + request.error().message)));
        return;
    }
    beforeDispatch(*request, message);
    // The coroutine runs in the spawned frame, which owns the dispatcher.
    auto dispatch = [dispatcher, request = std::move(*request), message = std::move(message)]() mutable {
        return dispatcher.dispatch(std::move(request), std::move(message));
    };
    asio::co_spawn(executor, std::move(dispatch), asio::detached);
}

}  // namespace orvanta
