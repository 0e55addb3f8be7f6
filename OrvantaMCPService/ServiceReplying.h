#pragma once
// Answers a received message: the reply made from it, the response under
// "payload", sent on the connection the message came from. Nothing is sent
// when the sender waits for no reply, the response cannot be encoded, or the
// connection is gone; the sender's own time-out then ends its wait.

#include "OrvantaMCPService/PayloadEnvelope.h"
#include "platform/service/ServiceConnection.h"

namespace orvanta {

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

}  // namespace orvanta
