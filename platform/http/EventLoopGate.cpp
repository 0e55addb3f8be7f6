/*
 * Keeps the gate's members under its mutex. enroll adds a member unless the gate is shut, leave
 * drops one, and shut hands every remaining member back.
 */
#include "platform/http/EventLoopGate.h"

namespace orvanta::platform::http {

bool EventLoopGate::enroll(std::shared_ptr<EventLoopMember> member) {
    std::lock_guard lock(mutex_);
    if (shut_) {
        return false;
    }
    const EventLoopMember* key = member.get();
    members_.emplace(key, std::move(member));
    return true;
}

void EventLoopGate::leave(const EventLoopMember* member) {
    // Declared before the lock, so it is destroyed after the lock is released, and the member's
    // destructor can run without the mutex held.
    std::shared_ptr<EventLoopMember> leaving;  // released outside the lock
    std::lock_guard lock(mutex_);
    if (auto found = members_.find(member); found != members_.end()) {
        leaving = std::move(found->second);
        members_.erase(found);
    }
}

std::vector<std::shared_ptr<EventLoopMember>> EventLoopGate::shut() {
    std::lock_guard lock(mutex_);
    shut_ = true;
    std::vector<std::shared_ptr<EventLoopMember>> members;
    members.reserve(members_.size());
    for (auto& [key, member] : members_) {
        members.push_back(std::move(member));
    }
    members_.clear();
    return members;
}

}  // namespace orvanta::platform::http
