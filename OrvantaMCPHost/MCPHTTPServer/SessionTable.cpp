/*
 * Keeps sessions in an id-ordered map and hands them out by value when they leave, so whoever
 * receives one ends it through end(), outside the table.
 */
#include "OrvantaMCPHost/MCPHTTPServer/SessionTable.h"

#include <utility>

namespace orvanta {

asio::awaitable<void> SessionTable::end(Session session) {
    // The server is stopped while the transport still exists; only then is the transport
    // disconnected.
    co_await session.server->stop();
    session.transport->disconnect();  // already done unless the server never started on it
}

SessionTable::Session* SessionTable::use(const std::string& id, platform::Clock::TimePoint now) {
    const auto found = sessions_.find(id);
    if (found == sessions_.end()) {
        return nullptr;
    }
    found->second.lastAccessed = now;
    // The pointer stays valid until this entry is removed, since std::map never moves its nodes.
    return &found->second;
}

// A duplicate id replaces the stored session, which is destroyed here without end().
void SessionTable::insert(std::string id, Session session) { sessions_.insert_or_assign(std::move(id), std::move(session)); }

std::optional<SessionTable::Session> SessionTable::remove(const std::string& id) {
    // extract unlinks the node without destroying the Session, so it can be moved out whole.
    auto node = sessions_.extract(id);
    if (node.empty()) {
        return std::nullopt;
    }
    return std::move(node.mapped());
}

std::vector<SessionTable::Session> SessionTable::removeAll() {
    std::vector<Session> removed;
    removed.reserve(sessions_.size());
    for (auto& [id, session] : sessions_) {
        removed.push_back(std::move(session));
    }
    sessions_.clear();
    return removed;
}

std::vector<SessionTable::Session> SessionTable::removeIdle(platform::Clock::TimePoint now,
                                                            std::chrono::duration<double> timeout) {
    std::vector<Session> removed;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        // Strictly longer than the timeout: with 3600 s, a session last used exactly 3600 s ago
        // stays.
        if (now - it->second.lastAccessed > timeout) {
            removed.push_back(std::move(it->second));
            // erase returns the next iterator, which keeps the loop valid while removing.
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

std::vector<std::string> SessionTable::ids() const {
    std::vector<std::string> ids;
    ids.reserve(sessions_.size());
    for (const auto& [id, session] : sessions_) {
        ids.push_back(id);
    }
    return ids;
}

}  // namespace orvanta
