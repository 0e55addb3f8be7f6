#pragma once
// Everything the endpoint does with one gathered request before a session
// handles it: the initialize test, the transport's checks under each session
// state, the HTTP head of any refusal, and the JSON-RPC reading of the body.

#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "OrvantaMCPHost/MCPHTTPServer/JSONRPCMessage.h"
#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPChannelHandler.h"
#include "platform/http/HTTPResponseEncoder.h"
#include "platform/mcp/JSONRPCCodec.h"
#include "platform/mcp/ValidationPipeline.h"

namespace orvanta::fuzz {

// A refusal must always reach the client: its head is valid HTTP.
inline void checkRefusalHead(const platform::mcp::TransportAnswer& answer) {
    require(answer.kind == platform::mcp::TransportAnswer::Kind::error, "a refusal is an error answer");
    require(answer.status >= 400 && answer.status <= 599, "a refusal has a 4xx or 5xx status");
    require(answer.body.has_value(), "a refusal has a body");
    require(platform::mcp::parseJSON(*answer.body).has_value(), "a refusal's body is JSON");
    const auto head = MCPHTTPChannelHandler::makeResponseHead(answer, {1, 1}, std::to_string(answer.body->size()));
    platform::http::HTTPResponseEncoder encoder;
    std::string bytes;
    require(encoder.head(head, {}, bytes).has_value(), "a refusal's head encodes");
}

// A message that decodes is written back in a form that decodes to itself.
inline void checkMessageRoundTrip(const std::string& body) {
    const auto message = JSONRPCMessage::decode(std::string_view(body));
    if (!message) {
        require(!message.error().empty(), "a decoding failure says why");
        return;
    }
    const auto again = JSONRPCMessage::decode(std::string_view(message->encode().dump()));
    require(again.has_value() && *again == *message, "a decoded message survives encode and decode");
}

inline void checkTransportRequest(const platform::mcp::TransportRequest& request, int port) {
    const bool initialize = isInitializeRequest(request);
    require(!initialize || request.method == "POST", "only a POST initializes");
    const auto pipeline = platform::mcp::ValidationPipeline::loopback(port);
    for (const std::optional<std::string>& sessionID : {std::optional<std::string>{}, std::optional<std::string>{"S1"}}) {
        platform::mcp::ValidationContext context;
        context.method = request.method;
        context.sessionID = sessionID;
        context.isInitializeRequest = initialize;
        if (const auto refusal = pipeline.validate(request, context)) {
            checkRefusalHead(*refusal);
        }
    }
    if (request.body) {
        checkMessageRoundTrip(*request.body);
    }
}

}  // namespace orvanta::fuzz
