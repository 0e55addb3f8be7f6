#pragma once
// One end of a companion link connection, alike on both sides: it sends this
// end's requests and waits for their replies, and serves the requests the
// other end sends.
//
// Sending: a request is known by its frame's message id, which the process
// never gives twice (it stands in for a random UUID); its waiter goes into
// `pending` before the message leaves, and it waits at most
// serviceRequestTimeout. A request given up (timed out or cancelled) leaves
// no entry behind; the connection's end fails every request still waiting.
//
// Serving: a received request is decoded and handed to the dispatcher in a
// coroutine of its own (so several are answered at once, in any order),
// which replies to it. A message that does not decode is answered at once
// with "Undecodable request: ..." and its connection kept. Without a
// dispatcher, requests are ignored and get no reply.
//
// Lives on the connection's event loop. The connection's event handler holds
// the peer and the peer holds its connection weakly (an open connection keeps
// itself alive), so neither keeps the other.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <string>

#include "OrvantaMCPService/AppRequest.h"
#include "OrvantaMCPService/AppResponse.h"
#include "OrvantaMCPService/PayloadEnvelope.h"
#include "OrvantaMCPService/PendingReplies.h"
#include "OrvantaMCPService/ServiceRequest.h"
#include "OrvantaMCPService/ServiceResponse.h"
#include "platform/Clock.h"
#include "platform/service/ServiceConnection.h"

namespace orvanta {

// The reply each request type expects.
template <class Request>
struct ResponseTo;
template <>
struct ResponseTo<ServiceRequest> {
    using Type = ServiceResponse;
};
template <>
struct ResponseTo<AppRequest> {
    using Type = AppResponse;
};

// The failure of the requests a connection's end leaves unanswered.
[[nodiscard]] ServiceClientError connectionFailure(platform::ServiceConnectionError error);

// Answers a received message: the reply made from it, the response under
// "payload", sent on the connection the message came from. Nothing is sent
// when the sender waits for no reply, the response cannot be encoded, or the
// connection is gone; the sender's own time-out then ends its wait.
template <class Response>
void replyTo(const platform::ServiceMessage& message, const Response& response) {
    auto reply = message.makeReply();
    auto connection = message.remoteConnection();
    if (reply && connection && encodePayload(response, reply->body())) {
        connection->send(std::move(*reply));
    }
}

// Sends `Sent` requests and serves `Served` ones.
template <class Sent, class Served>
class ServicePeer : public std::enable_shared_from_this<ServicePeer<Sent, Served>> {
public:
    using Reply = typename ResponseTo<Sent>::Type;

    struct Options {
        std::string label;  // "The <label> request timed out after 60s"
        std::shared_ptr<platform::Clock> clock;
        // Answers a decoded request and replies to its message.
        std::function<asio::awaitable<void>(Served, platform::ServiceMessage)> dispatch;
        // Runs in the event, before the request is dispatched.
        std::function<void(const Served&, ServicePeer&)> beforeDispatch;
        // Told once when the connection has ended and its requests have failed.
        std::function<void(platform::ServiceConnectionError)> onEnd;
    };

    // Takes over the events of `connection` and resumes it.
    [[nodiscard]] static std::shared_ptr<ServicePeer> start(std::shared_ptr<platform::ServiceConnection> connection,
                                                            Options options);

    asio::awaitable<ReplyOutcome<Reply>> send(Sent request);
    // Ends the connection; every request still waiting fails with `failure`.
    void close(const ServiceClientError& failure);
    // Ends the connection; its waiting requests fail as it ends.
    void cancel();

    [[nodiscard]] PendingReplies<Reply>& pending() { return pending_; }

private:
    ServicePeer(const std::shared_ptr<platform::ServiceConnection>& connection, Options options)
        : connection_(connection), executor_(connection->executor()), options_(std::move(options)) {}

    void receive(platform::ServiceEvent event);
    void serve(platform::ServiceMessage message);

    std::weak_ptr<platform::ServiceConnection> connection_;
    asio::any_io_executor executor_;
    Options options_;
    PendingReplies<Reply> pending_;
};

// The server application's end: it asks the companion for data.
using ServerSidePeer = ServicePeer<AppRequest, ServiceRequest>;
// The companion's end: it asks the server application.
using CompanionSidePeer = ServicePeer<ServiceRequest, AppRequest>;

}  // namespace orvanta
