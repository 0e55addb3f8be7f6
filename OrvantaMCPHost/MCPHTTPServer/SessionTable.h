#pragma once
// The open MCP sessions of one endpoint, by id, with when each was last used.
// A plain value on the event loop: the endpoint decides when sessions open
// and end, the table only keeps them.

#include <asio/awaitable.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/mcp/Server.h"
#include "platform/mcp/SessionTransport.h"

namespace orvanta {

class SessionTable {
public:
    // One MCP session: its transport and the server object reading from it,
    // each owned here alone. The transport is declared first so that it goes
    // last.
    struct Session {
        std::unique_ptr<platform::mcp::SessionTransport> transport;
        std::unique_ptr<platform::mcp::Server> server;
        platform::Clock::TimePoint lastAccessed;
    };

    // Stops the session's server, which answers the requests still waiting
    // and waits for its calls to end, then disconnects the transport and
    // finishes its streams. Takes the session by value: the table no longer
    // holds it, and it goes once ended.
    static asio::awaitable<void> end(Session session);

    // The session, marked as used at `now`; nothing for an unknown id.
    [[nodiscard]] Session* use(const std::string& id, platform::Clock::TimePoint now);
    [[nodiscard]] bool contains(const std::string& id) const { return sessions_.contains(id); }
    void insert(std::string id, Session session);
    // Takes the session out of the table; the caller ends it.
    [[nodiscard]] std::optional<Session> remove(const std::string& id);
    // Takes every session out, in id order.
    [[nodiscard]] std::vector<Session> removeAll();
    // Takes out the sessions unused for longer than `timeout` at `now`.
    [[nodiscard]] std::vector<Session> removeIdle(platform::Clock::TimePoint now, std::chrono::duration<double> timeout);

    [[nodiscard]] std::vector<std::string> ids() const;
    [[nodiscard]] std::size_t size() const { return sessions_.size(); }

private:
    std::map<std::string, Session, std::less<>> sessions_;
};

}  // namespace orvanta
