#pragma once
// The requests of one client that wait for their replies, keyed by the
// request's identifier: the message id its frame carries, which the process
// never gives twice (it stands in for a random UUID, and needs no second
// match). This is the only table of waiting requests: the connections keep
// none. Each entry notes the connection it was sent on, so that connection's
// end fails its own requests alone. Lives on the client's event loop: every
// member is called there.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "OrvantaMCPService/ReplyWaiter.h"

namespace orvanta {

using RequestID = std::uint64_t;

template <class T>
class PendingReplies {
public:
    // `connection` only tells entries apart for failAll(error, connection).
    void add(RequestID id, std::shared_ptr<ReplyWaiter<T>> waiter, const void* connection = nullptr) {
        continuations_[id] = Entry{std::move(waiter), connection};
    }

    // Completes and removes the entry; an identifier without entry (already
    // answered, failed or given up) changes nothing.
    void resolve(RequestID id, ReplyOutcome<T> outcome) {
        auto found = continuations_.find(id);
        if (found == continuations_.end()) {
            return;
        }
        auto waiter = std::move(found->second.waiter);
        continuations_.erase(found);
        waiter->complete(std::move(outcome));
    }

    // As resolve(), for a reply that came on `connection`: an entry sent on
    // another connection is not touched (a peer cannot answer for another).
    void resolve(RequestID id, ReplyOutcome<T> outcome, const void* connection) {
        auto found = continuations_.find(id);
        if (found != continuations_.end() && found->second.connection == connection) {
            resolve(id, std::move(outcome));
        }
    }

    // Whether there was an entry to remove.
    bool remove(RequestID id) { return continuations_.erase(id) > 0; }

    // Empties the table, completing every waiter with the same failure.
    void failAll(const ServiceClientError& error) {
        auto entries = std::move(continuations_);
        continuations_.clear();
        for (auto& [id, entry] : entries) {
            entry.waiter->complete(unexpected(error));
        }
    }

    // Fails the requests sent on `connection` alone.
    void failAll(const ServiceClientError& error, const void* connection) {
        std::vector<std::shared_ptr<ReplyWaiter<T>>> failed;
        std::erase_if(continuations_, [&](const auto& item) {
            if (item.second.connection != connection) {
                return false;
            }
            failed.push_back(item.second.waiter);
            return true;
        });
        for (auto& waiter : failed) {
            waiter->complete(unexpected(error));
        }
    }

    [[nodiscard]] std::size_t size() const { return continuations_.size(); }
    [[nodiscard]] bool contains(RequestID id) const { return continuations_.contains(id); }

private:
    struct Entry {
        std::shared_ptr<ReplyWaiter<T>> waiter;
        const void* connection = nullptr;
    };

    std::map<RequestID, Entry> continuations_;
};

}  // namespace orvanta
