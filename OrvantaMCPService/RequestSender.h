#pragma once
// Sends requests on a service connection and matches the replies to their
// waiting callers: each request's identifier is its frame's message id, its
// waiter is stored before the message leaves, and it waits at most
// serviceRequestTimeout. A request given up (timed out or cancelled) leaves
// no entry behind. The connection's event handler hands replies and the
// connection's end back through route().
// The two clients of the link (AppServiceClient and MachConnectionTransport)
// send through one of these. Lives on the event loop.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/this_coro.hpp>

#include <memory>
#include <string>
#include <utility>

#include "OrvantaMCPService/PayloadEnvelope.h"
#include "OrvantaMCPService/PendingReplies.h"
#include "OrvantaMCPService/RequestTimeout.h"
#include "platform/Clock.h"
#include "platform/service/ServiceConnection.h"

namespace orvanta {

// The failure of the requests a connection's end leaves unanswered.
inline ServiceClientError connectionFailure(platform::ServiceConnectionError error) {
    return ServiceClientError::transport(
        ServiceRemoteError{"XPC Mach connection error: " + std::string(platform::describe(error))});
}

// A received reply as the waiting caller's outcome.
template <class Response>
ReplyOutcome<Response> replyOutcome(const platform::ServiceMessage& reply) {
    auto response = decodePayload<Response>(reply.body());
    if (!response) {
        return unexpected(ServiceClientError::transport(std::move(response).error()));
    }
    return std::move(*response);
}

template <class Response>
class RequestSender {
    struct State;

public:
    // `label` names the peer in the time-out message ("The <label> request
    // timed out after 60s").
    RequestSender(asio::any_io_executor executor, std::string label, std::shared_ptr<platform::Clock> clock)
        : state_(std::make_shared<State>(State{std::move(executor), {}})), label_(std::move(label)),
          clock_(std::move(clock)) {}

    // Writes `request` under "payload" and sends it on `connection`.
    template <class Request>
    asio::awaitable<ReplyOutcome<Response>> send(std::shared_ptr<platform::ServiceConnection> connection,
                                                 const Request& request) {
        auto state = state_;  // the sender may go while this request waits
        platform::ServiceMessage message;
        if (auto encoded = encodePayload(request, message.body()); !encoded) {
            co_return unexpected(ServiceClientError::transport(encoded.error()));
        }
        const auto cancellation = co_await asio::this_coro::cancellation_state;
        if (cancellation.cancelled() != asio::cancellation_type::none) {
            co_return unexpected(ServiceClientError::cancelled());  // nothing sent, nothing to wait for
        }
        auto waiter = std::make_shared<ReplyWaiter<Response>>(state->executor);
        const RequestID id = platform::ServiceConnection::makeMessageID();
        state->pending.add(id, waiter, connection.get());  // before the message leaves, so no reply can miss it
        if (!connection->sendRequest(std::move(message), id)) {
            state->pending.resolve(id, unexpected(connectionFailure(platform::ServiceConnectionError::invalid)));
        }
        auto outcome = co_await withRequestTimeout(label_, serviceRequestTimeout, clock_, std::move(waiter));
        state->pending.remove(id);  // given up (time-out or cancellation): a later reply is dropped
        co_return outcome;
    }

    // What a connection's event handler holds to hand the sender its replies
    // and its end, without keeping the sender alive.
    class Route {
    public:
        explicit Route(std::weak_ptr<State> state) : state_(std::move(state)) {}

        void replyArrived(const platform::ServiceConnection* connection, const platform::ServiceMessage& reply) const {
            if (auto state = state_.lock()) {
                state->pending.resolve(reply.replyTo(), replyOutcome<Response>(reply), connection);
            }
        }
        void connectionEnded(const platform::ServiceConnection* connection, platform::ServiceConnectionError error) const {
            if (auto state = state_.lock()) {
                state->pending.failAll(connectionFailure(error), connection);
            }
        }

    private:
        std::weak_ptr<State> state_;
    };

    [[nodiscard]] Route route() const { return Route(state_); }

    void resolve(RequestID id, ReplyOutcome<Response> outcome) { state_->pending.resolve(id, std::move(outcome)); }
    void failAll(const ServiceClientError& error) { state_->pending.failAll(error); }
    [[nodiscard]] std::size_t pendingCount() const { return state_->pending.size(); }

private:
    struct State {
        asio::any_io_executor executor;
        PendingReplies<Response> pending;
    };

    std::shared_ptr<State> state_;
    std::string label_;
    std::shared_ptr<platform::Clock> clock_;
};

}  // namespace orvanta
