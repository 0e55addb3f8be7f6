#include "platform/EventLoop.h"

#include <cassert>
#include <exception>
#include <string>

#include "platform/BuildInfo.h"
#include "platform/Log.h"

namespace orvanta::platform {

// Lets stop() destroy the waiting work without destroying the context, so
// executors copied out of the loop stay valid objects.
// One thread runs it: handlers it posts to itself skip the scheduler's lock.
struct EventLoop::Context : asio::io_context {
    Context() : asio::io_context(1) {}
    using asio::io_context::shutdown;
};

EventLoop::EventLoop()
    : context_(std::make_unique<Context>()),
      keepRunning_(std::make_unique<asio::executor_work_guard<Executor>>(context_->get_executor())) {
    thread_ = std::thread([&context = *context_] {
        static const Logger log(std::string(build::bundleIdentifier), "EventLoop");
        for (;;) {
            // A handler that throws must not take every other socket down with it.
            try {
                context.run();
                return;
            } catch (...) {
                log.error("Event loop handler failed: %{public}s", describeException(std::current_exception()));
            }
        }
    });
}

EventLoop::~EventLoop() { stop(); }

EventLoop::Executor EventLoop::executor() const { return context_->get_executor(); }

bool EventLoop::runningInThisThread() const { return context_->get_executor().running_in_this_thread(); }

void EventLoop::stop() {
    if (stopped_) {
        return;
    }
    assert(!runningInThisThread() && "EventLoop::stop() on the loop's own thread");
    stopped_ = true;
    keepRunning_.reset();
    context_->stop();
    thread_.join();
    context_->shutdown();
}

}  // namespace orvanta::platform
