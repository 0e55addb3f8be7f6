#pragma once
// The one event loop of the process: one asio io_context run by one thread.
//
// Thread model
// - The loop runs the whole request path: HTTP listeners and connections,
//   the endpoint's state, the session table and its sweep, the per-session
//   MCP servers, tool calls and their providers, and the companion link's
//   sockets and time-outs. Code that runs on the loop's executor owns its
//   state outright: no strand, mutex or cross-thread post on the way of a
//   call, and a write made on the loop is made directly.
// - The owner (a test server's main(), the application) makes the loop,
//   hands `executor()` to whatever must run on it, and calls stop() at the
//   very end, after the things that run on it have been stopped (their own
//   stop() awaited on the loop). The loop outlives every one of them.
// - The UI thread is the only other long-lived thread. It posts work to the
//   loop (asio::post / co_spawn on executor()); the loop posts status
//   writes back to the UI thread. Neither ever blocks waiting for the other:
//   the UI learns that a loop operation finished because its completion is
//   posted back to it, and a loop coroutine that needs a UI update awaits
//   that posted work without blocking the loop.
// - A call that can block (a blocking library call, reading a regular file or
//   a device as a stream) gets a thread of its own, never the loop; it posts
//   its result back to the loop.
//
// Known trap: g++ 12 destroys a lambda written inline inside a co_await
// expression twice (an ASan use-after-free). Name the lambda first, then
// `co_await asio::co_spawn(executor, std::move(lambda), asio::use_awaitable)`.
// The same holds for any temporary with a destructor passed in the co_await
// expression (a request value, say): name it, then pass std::move(name).
// And a co_await in a loop's condition (`while (co_await next())`) resumes
// into a trap: await into a named value inside the loop instead.
//
// Known false positive: at -O2, g++ 12 may inline asio's allocation of a
// coroutine frame (the frame's operator new, through asio's recycling
// allocator, down to the global operator new) and then warn
// -Wmismatched-new-delete at the coroutine's end, where the frame's own
// operator delete gets that block: it does not see that this delete hands
// the block back to the same allocator. The pair does match. Where a
// coroutine draws it, the warning is switched off around that coroutine
// alone (push, ignored, pop) with a line pointing here; never for a file.

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <memory>
#include <thread>

namespace orvanta::platform {

class EventLoop {
public:
    using Executor = asio::io_context::executor_type;

    EventLoop();  // starts the thread
    ~EventLoop();  // stop()
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    [[nodiscard]] Executor executor() const;
    [[nodiscard]] bool runningInThisThread() const;

    // Ends the loop and joins its thread, then destroys the work still waiting
    // on it (pending handlers, suspended coroutines), so that once it returns
    // nothing runs on or refers from the loop and the owner may destroy what
    // ran there. The executor stays valid, but work given to it afterwards is
    // never run. Idempotent; never call it from the loop's own thread (it
    // would wait for itself).
    void stop();

private:
    struct Context;
    std::unique_ptr<Context> context_;
    std::unique_ptr<asio::executor_work_guard<Executor>> keepRunning_;
    std::thread thread_;
    bool stopped_ = false;
};

}  // namespace orvanta::platform
