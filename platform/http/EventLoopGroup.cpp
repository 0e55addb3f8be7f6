/*
 * Runs one asio io_context on a thread of its own, kept running by a work guard until shutdown,
 * with context, guard, gate, thread and stop flag together in one heap State. Shutdown shuts the
 * gate, posts the closing of the members it returned onto the loop, drops the guard so run()
 * returns once queued work drains, then joins the thread.
 */
#include "platform/http/EventLoopGroup.h"

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>

#include <cassert>
#include <mutex>
#include <optional>

#include "platform/http/EventLoopGate.h"

namespace orvanta::platform::http {

struct EventLoopGroup::State {
    asio::io_context context;
    // Without this guard run() would return as soon as the queue empties; resetting it is what
    // lets the loop end.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{context.get_executor()};
    std::shared_ptr<EventLoopGate> gate = std::make_shared<EventLoopGate>(context.get_executor());
    std::thread thread;
    std::mutex shutdownMutex;
    bool stopped = false;
};

EventLoopGroup::EventLoopGroup() : state_(std::make_unique<State>()) {
    state_->thread = std::thread([&context = state_->context] {
        for (;;) {
            // A throwing handler must not take every other socket down with it.
            try {
                context.run();
                return;
            } catch (...) {
            }
        }
    });
}

EventLoopGroup::~EventLoopGroup() { shutdownGracefully(); }

asio::any_io_executor EventLoopGroup::executor() { return state_->context.get_executor(); }

asio::io_context& EventLoopGroup::context() { return state_->context; }

std::shared_ptr<EventLoopGate> EventLoopGroup::gate() const { return state_->gate; }

void EventLoopGroup::shutdownGracefully() {
    // Concurrent callers, the destructor included, take turns here; a later one finds stopped set
    // and returns.
    std::lock_guard lock(state_->shutdownMutex);
    if (state_->stopped) {
        return;
    }
    assert(!state_->gate->runningInLoop() && "shutdownGracefully() on the loop's own thread");
    // The gate shuts first, so nothing from outside is posted once the loop may stop.
    asio::post(state_->context, [members = state_->gate->shut()] {
        for (const auto& member : members) {
            member->closeOnLoop();
        }
    });
    state_->work.reset();
    if (state_->thread.joinable()) {
        state_->thread.join();
    }
    state_->stopped = true;
}

}  // namespace orvanta::platform::http
