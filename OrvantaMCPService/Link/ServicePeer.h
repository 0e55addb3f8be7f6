#pragma once
// One end of a companion link connection, alike on both sides.
// Sending: each request is known by its frame's message id, which the
// process never gives twice (it stands in for a random UUID). Its waiter goes
// into `pending` before the message leaves and waits at most
// serviceRequestTimeout; a request given up leaves no entry behind, and the
// connection's end fails every request still waiting.
// Serving: each request of the other end is decoded and dispatched in a
// coroutine of its own, so several are answered at once, in any order; one
// that does not decode is answered "Undecodable request: ..." at once and its
// connection kept; without a dispatcher, requests go unanswered.
//
// Lives on the connection's event loop. The connection's event handler holds
// the peer and the peer holds its connection weakly (an open connection keeps
// itself alive), so neither keeps the other.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <string>

#include "OrvantaMCPService/Records/AppRequest.h"
#include "OrvantaMCPService/Link/AppRequestHandling.h"
#include "OrvantaMCPService/Records/AppResponse.h"
#include "OrvantaMCPService/Link/PendingReplies.h"
#include "OrvantaMCPService/Records/ServiceRequest.h"
#include "OrvantaMCPService/Records/ServiceResponse.h"
#include "platform/Clock.h"
#include "platform/service/ServiceConnection.h"

namespace orvanta {

// The failure of the requests a connection's end leaves unanswered.
[[nodiscard]] ServiceClientError connectionFailure(platform::ServiceConnectionError error);

// Answers a received message: the reply made from it, the response under
// "payload", sent on the connection the message came from. Nothing is sent
// when the sender waits for no reply, the response cannot be encoded, or the
// connection is gone; the sender's own time-out then ends its wait.
// For ServiceResponse and AppAnswer.
template <class Response>
void replyTo(const platform::ServiceMessage& message, const Response& response);

// Sends `Sent` requests, awaiting `Reply`s, and answers `Served` ones with
// `Answer`s.
template <class Sent, class Reply, class Served, class Answer>
class ServicePeer : public std::enable_shared_from_this<ServicePeer<Sent, Reply, Served, Answer>> {
public:
    struct Options {
        std::string label;  // "The <label> request timed out after 60s"
        std::shared_ptr<platform::Clock> clock;
        // Answers a decoded request; a failure is sent back as `failure`.
        std::function<asio::awaitable<Expected<Answer, ServiceError>>(Served)> dispatch;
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

// The server application's end, and the companion's.
using ServerSidePeer = ServicePeer<AppRequest, AppResponse, ServiceRequest, ServiceResponse>;
using CompanionSidePeer = ServicePeer<ServiceRequest, ServiceResponse, AppRequest, AppAnswer>;

}  // namespace orvanta
