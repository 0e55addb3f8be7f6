#pragma once
// How a fixture answers one request: the decoded reply (or the transport
// failure of a reply that does not decode) and how long to wait first.

#include <chrono>

#include "OrvantaMCPService/AppResponse.h"
#include "OrvantaMCPService/ServiceClientError.h"
#include "platform/Expected.h"

namespace orvanta {

struct FixtureAnswer {
    // What the fake companion does with the request: answer it (after the
    // delay), never answer it, or drop its connection instead of answering.
    enum class Behaviour { reply, hang, disconnect };

    Behaviour behaviour = Behaviour::reply;
    std::chrono::milliseconds delay{0};
    Expected<AppResponse, ServiceClientError> reply;
};

}  // namespace orvanta
