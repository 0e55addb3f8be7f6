#pragma once
// What the companion application answers when the server application asks
// it for data. Called on the event loop, one coroutine per request, possibly
// several at once; never called for ping.

#include <asio/awaitable.hpp>

#include <memory>
#include <string>
#include <variant>

#include "OrvantaMCPService/Records/AppRequest.h"
#include "OrvantaMCPService/Records/AppResponse.h"
#include "OrvantaMCPService/Records/ServiceError.h"
#include "platform/Expected.h"

namespace orvanta {

// A reply, or one written ahead as its payload text and sent as it stands:
// a companion that plays recorded answers writes each once, not per request.
struct AppAnswer {
    std::variant<AppResponse, std::shared_ptr<const std::string>> value;

    AppAnswer(AppResponse response) : value(std::move(response)) {}  // NOLINT: every reply is an answer
    explicit AppAnswer(std::shared_ptr<const std::string> payload) : value(std::move(payload)) {}
    [[nodiscard]] static AppAnswer failure(ServiceError error) { return AppResponse::failure(std::move(error)); }
};

class AppRequestHandling {
public:
    virtual ~AppRequestHandling() = default;

    // A failure goes back as the `failure` response.
    virtual asio::awaitable<Expected<AppAnswer, ServiceError>> handle(AppRequest request) = 0;
};

}  // namespace orvanta
