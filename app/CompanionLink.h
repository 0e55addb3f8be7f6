#pragma once
// What the application delegate needs of the local service that the
// companion application connects to: start it with the request handler,
// hand its companion client to the endpoint, and follow its connection
// count. The local service lives on the event loop: every member is called
// there, except stopWatchingConnectionCounts(), which the main thread calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Expected.h"

namespace orvanta {

class AppServiceClient;
class MCPServerRequestHandler;

class CompanionLink {
public:
    virtual ~CompanionLink() = default;

    // Starts listening; `handler` answers what the service does not answer
    // itself. The failure is the sentence written to standard error.
    [[nodiscard]] virtual Expected<void, std::string> listen(std::shared_ptr<MCPServerRequestHandler> handler) = 0;
    // The client over the registered companion connections; present once
    // listening.
    [[nodiscard]] virtual std::shared_ptr<AppServiceClient> appClient() const = 0;
    // Calls `onCount` on the event loop with every connection count, the
    // latest one first, until stopWatchingConnectionCounts().
    virtual void watchConnectionCounts(std::function<void(std::int64_t)> onCount) = 0;
    // Ends the watch, if there is one; from any thread, never waits.
    virtual void stopWatchingConnectionCounts() = 0;
};

}  // namespace orvanta
