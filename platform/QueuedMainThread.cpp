/*
 * Runs posted work on whichever thread calls runPending or runUntil. The work sits in a
 * mutex-guarded deque, and a condition variable wakes a waiting runUntil on each post.
 */
#include "platform/QueuedMainThread.h"

namespace orvanta::platform {

void QueuedMainThread::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    posted_.notify_one();
}

std::size_t QueuedMainThread::runPending() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                return ran;
            }
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // Work runs with the lock released, so it may post more, and this same loop then picks
        // that up.
        work();
        ++ran;
    }
}

bool QueuedMainThread::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        runPending();
        if (done()) {
            return true;
        }
        std::unique_lock lock(mutex_);
        // On timeout, done is asked once more, since another thread may have made it hold without
        // posting anything.
        if (!posted_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) {
            lock.unlock();
            return done();
        }
    }
}

}  // namespace orvanta::platform
