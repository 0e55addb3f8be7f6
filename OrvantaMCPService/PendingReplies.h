#pragma once
// The requests of one client that wait for their replies, keyed by the
// random identifier each request was sent with. Lives on the client's event
// loop: every member is called there.

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "OrvantaMCPService/ReplyWaiter.h"

namespace orvanta {

template <class T>
class PendingReplies {
public:
    void add(std::string id, std::shared_ptr<ReplyWaiter<T>> waiter) { continuations_[std::move(id)] = std::move(waiter); }

    // Completes and removes the entry; an identifier without entry (already
    // answered, failed or given up) changes nothing.
    void resolve(const std::string& id, ReplyOutcome<T> outcome) {
        auto found = continuations_.find(id);
        if (found == continuations_.end()) {
            return;
        }
        auto waiter = std::move(found->second);
        continuations_.erase(found);
        waiter->complete(std::move(outcome));
    }

    void remove(const std::string& id) { continuations_.erase(id); }

    // Empties the table, completing every waiter with the same failure.
    void failAll(const ServiceClientError& error) {
        auto waiters = std::move(continuations_);
        continuations_.clear();
        for (auto& [id, waiter] : waiters) {
            waiter->complete(unexpected(error));
        }
    }

    [[nodiscard]] std::size_t size() const { return continuations_.size(); }
    [[nodiscard]] bool contains(const std::string& id) const { return continuations_.contains(id); }

private:
    std::map<std::string, std::shared_ptr<ReplyWaiter<T>>> continuations_;
};

}  // namespace orvanta
