/*
 * Implements a request/reply peer over one service connection, used for both sides of the link.
 * send() registers a waiter under a fresh message id before sending, then waits up to 60 seconds.
 * receive() routes each event: a connection error fails every waiter and reports the end, a reply
 * resolves its waiter, and a request goes to serve(). serve() decodes the request, runs the
 * dispatcher in a detached coroutine and sends the answer back as a reply to that message.
 */
#include "OrvantaMCPService/Link/ServicePeer.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/this_coro.hpp>

#include "OrvantaMCPService/Link/PayloadEnvelope.h"
#include "OrvantaMCPService/Link/RequestTimeout.h"

namespace orvanta {

// Example: an `invalid` error becomes "XPC Mach connection error: " followed by describe(invalid).
ServiceClientError connectionFailure(platform::ServiceConnectionError error) {
    return ServiceClientError::transport(
        ServiceRemoteError{"XPC Mach connection error: " + std::string(platform::describe(error))});
}

template <class Response>
void replyTo(const platform::ServiceMessage& message, const Response& response) {
    auto reply = message.makeReply();
    auto connection = message.remoteConnection();
    // When there is no reply message, no remote connection or no encodable payload, nothing is
    // sent.
    if (reply && connection && encodePayload(response, reply->body())) {
        connection->send(std::move(*reply));
    }
}

template <class Sent, class Reply, class Served, class Answer>
std::shared_ptr<ServicePeer<Sent, Reply, Served, Answer>> ServicePeer<Sent, Reply, Served, Answer>::start(
    std::shared_ptr<platform::ServiceConnection> connection, Options options) {
    std::shared_ptr<ServicePeer> peer(new ServicePeer(connection, std::move(options)));
    // The handler is installed before resume(), so no event arrives without one. The handler holds
    // the peer strongly.
    connection->setEventHandler([peer](platform::ServiceEvent event) { peer->receive(std::move(event)); });
    connection->resume();
    return peer;
}

// The g++ 12 false positive on asio's coroutine frames (platform/EventLoop.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
template <class Sent, class Reply, class Served, class Answer>
asio::awaitable<ReplyOutcome<Reply>> ServicePeer<Sent, Reply, Served, Answer>::send(Sent request) {
    auto self = this->shared_from_this();  // the owner may let go while this request waits
    platform::ServiceMessage message;
    // An unencodable request fails before anything is registered or sent.
    if (auto encoded = encodePayload(request, message.body()); !encoded) {
        co_return unexpected(ServiceClientError::transport(encoded.error()));
    }
    const auto cancellation = co_await asio::this_coro::cancellation_state;
    if (cancellation.cancelled() != asio::cancellation_type::none) {
        co_return unexpected(ServiceClientError::cancelled());  // nothing sent, nothing to wait for
    }
    auto waiter = std::make_shared<ReplyWaiter<Reply>>(executor_);
    const RequestID id = platform::ServiceConnection::makeMessageID();
    pending_.add(id, waiter);  // before the message leaves, so no reply can miss it
    auto connection = connection_.lock();
    // If the connection is gone or refuses the send, the waiter already holds its failure, so the
    // wait below returns at once.
    if (!connection || !connection->sendRequest(std::move(message), id)) {
        pending_.resolve(id, unexpected(connectionFailure(platform::ServiceConnectionError::invalid)));
    }
    // Time-out and cancellation both complete the same waiter; whichever outcome comes first is
    // kept.
    auto outcome = co_await withRequestTimeout(options_.label, serviceRequestTimeout, options_.clock, std::move(waiter));
    pending_.remove(id);  // given up (time-out or cancellation): a later reply is dropped
    co_return outcome;
}
#pragma GCC diagnostic pop

template <class Sent, class Reply, class Served, class Answer>
void ServicePeer<Sent, Reply, Served, Answer>::close(const ServiceClientError& failure) {
    // The waiters are failed with the caller's reason here; the error event that the cancel may
    // bring later then finds an empty table.
    cancel();
    pending_.failAll(failure);
}

template <class Sent, class Reply, class Served, class Answer>
void ServicePeer<Sent, Reply, Served, Answer>::cancel() {
    if (auto connection = connection_.lock()) {
        connection->cancel();
    }
}

template <class Sent, class Reply, class Served, class Answer>
void ServicePeer<Sent, Reply, Served, Answer>::receive(platform::ServiceEvent event) {
    if (const auto* error = std::get_if<platform::ServiceConnectionError>(&event)) {
        // Every waiting request fails with the connection's error before onEnd runs.
        pending_.failAll(connectionFailure(*error));
        if (options_.onEnd) {
            options_.onEnd(*error);
        }
        return;
    }
    auto& message = std::get<platform::ServiceMessage>(event);
    // A replyTo of 0 marks a request from the other side; any other value names the id of one of
    // our requests.
    if (message.replyTo() == 0) {
        serve(std::move(message));
    } else if (pending_.contains(message.replyTo())) {  // no work for a reply nobody waits for
        auto reply = decodePayload<Reply>(message.body());
        pending_.resolve(message.replyTo(), reply ? ReplyOutcome<Reply>(std::move(*reply))
                                                  : unexpected(ServiceClientError::transport(std::move(reply).error())));
    }
}

template <class Sent, class Reply, class Served, class Answer>
void ServicePeer<Sent, Reply, Served, Answer>::serve(platform::ServiceMessage message) {
    if (!options_.dispatch) {
        return;
    }
    auto request = decodePayload<Served>(message.body());
    if (!request) {
        // A request that cannot be decoded still gets a failure answer, so the other side's wait
        // ends.
        replyTo(message, Answer::failure(ServiceError::message("Undecodable request: " + request.error().message)));
        return;
    }
    if (options_.beforeDispatch) {
        // beforeDispatch runs synchronously on the decoded request and this peer before the
        // request is dispatched.
        options_.beforeDispatch(*request, *this);
    }
    // The spawned frame keeps the peer, and with it the dispatcher.
    auto dispatch = [self = this->shared_from_this(), request = std::move(*request),
                     message = std::move(message)]() mutable -> asio::awaitable<void> {
        auto answer = co_await self->options_.dispatch(std::move(request));
        // A dispatcher error is turned into a failure answer, so every dispatched request gets a
        // reply.
        replyTo(message, answer ? std::move(*answer) : Answer::failure(std::move(answer).error()));
    };
    asio::co_spawn(executor_, std::move(dispatch), asio::detached);
}

template void replyTo(const platform::ServiceMessage&, const ServiceResponse&);
template void replyTo(const platform::ServiceMessage&, const AppAnswer&);
// This instantiation sends AppRequests and serves ServiceRequests; the next one sends
// ServiceRequests and answers AppRequests with an AppAnswer.
template class ServicePeer<AppRequest, AppResponse, ServiceRequest, ServiceResponse>;
template class ServicePeer<ServiceRequest, ServiceResponse, AppRequest, AppAnswer>;

}  // namespace orvanta
