#include "platform/ManualClock.h"

#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/execution/context.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/execution_context.hpp>
#include <asio/post.hpp>
#include <asio/prefer.hpp>
#include <asio/query.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace orvanta::platform {
namespace {

Clock::TimePoint later(Clock::TimePoint from, Clock::Duration duration) {
    if (duration <= Clock::Duration::zero()) return from;
    if (duration > Clock::TimePoint::max() - from) return Clock::TimePoint::max();
    return from + duration;
}

}  // namespace

struct ManualClock::State {
    struct Waiter {
        TimePoint deadline;
        std::function<void(bool)> resume;  // hands the result to the sleeper's executor
        bool done = false;                 // guarded by the mutex
    };

    std::mutex mutex;
    TimePoint now;
    std::vector<std::shared_ptr<Waiter>> waiters;

    // Takes a sleeper out unless it has been woken already.
    bool take(const std::shared_ptr<Waiter>& waiter) {
        std::lock_guard lock(mutex);
        if (waiter->done) return false;
        waiter->done = true;
        std::erase(waiters, waiter);
        return true;
    }
};

namespace {

using Waiter = ManualClock::State::Waiter;

// Ends the sleeps of an execution context that shuts down, as asio does with
// its own pending operations: without it a clock outliving an io_context
// would later post into the destroyed context.
class SleeperRegistry final : public asio::execution_context::service {
public:
    static inline asio::execution_context::id id;

    explicit SleeperRegistry(asio::execution_context& context) : service(context) {}

    void add(const std::shared_ptr<ManualClock::State>& state, const std::shared_ptr<Waiter>& waiter) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [](const Entry& entry) { return entry.waiter.expired(); });
        entries_.push_back({state, waiter});
    }

private:
    struct Entry {
        std::weak_ptr<ManualClock::State> state;
        std::weak_ptr<Waiter> waiter;
    };

    void shutdown() override {
        std::vector<Entry> entries;
        {
            std::lock_guard lock(mutex_);
            entries.swap(entries_);
        }
        std::vector<std::function<void(bool)>> dropped;
        for (const auto& entry : entries) {
            const auto state = entry.state.lock();
            const auto waiter = entry.waiter.lock();
            if (state && waiter && state->take(waiter)) dropped.push_back(std::move(waiter->resume));
        }
        // Destroyed here, outside every lock: each one ends its sleeper's coroutine.
    }

    std::mutex mutex_;
    std::vector<Entry> entries_;
};

// A sleeper that `resume` wakes; `resume` hands the result to the sleeper's
// own executor.
std::shared_ptr<Waiter> makeWaiter(std::function<void(bool)> resume) {
    auto waiter = std::make_shared<Waiter>();
    waiter->resume = std::move(resume);
    return waiter;
}

// Puts `waiter` in line for `duration`, or wakes it at once when it has no
// time to wait. `context` is the one of the sleeper's executor.
void enqueue(const std::shared_ptr<ManualClock::State>& state, asio::execution_context& context,
             const std::shared_ptr<Waiter>& waiter, Clock::Duration duration) {
    if (duration <= Clock::Duration::zero()) {
        waiter->done = true;
        waiter->resume(true);
        return;
    }
    asio::use_service<SleeperRegistry>(context).add(state, waiter);
    std::lock_guard lock(state->mutex);
    waiter->deadline = later(state->now, duration);
    state->waiters.push_back(waiter);
}

template <class Handler>
void startSleep(const std::shared_ptr<ManualClock::State>& state, Clock::Duration duration, Handler handler) {
    // Tracked, so the sleeper's io_context keeps running while it waits,
    // as it would on a real timer.
    auto executor = asio::prefer(asio::get_associated_executor(handler), asio::execution::outstanding_work.tracked);
    auto slot = asio::get_associated_cancellation_slot(handler);
    auto shared = std::make_shared<Handler>(std::move(handler));
    auto waiter = makeWaiter([shared, executor](bool fired) {
        asio::post(executor, [shared, fired] { (*shared)(fired); });
    });
    // Assigned before the sleeper is visible to advance(): the slot belongs to
    // the sleeper's side and is cleared there when it resumes.
    if (slot.is_connected()) {
        slot.assign([weakState = std::weak_ptr(state), weakWaiter = std::weak_ptr(waiter)](asio::cancellation_type type) {
            if (type == asio::cancellation_type::none) return;
            const auto owner = weakState.lock();
            const auto cancelled = weakWaiter.lock();
            if (owner && cancelled && owner->take(cancelled)) cancelled->resume(false);
        });
    }
    enqueue(state, asio::query(executor, asio::execution::context), waiter, duration);
}

// Destroyed before its deadline, it leaves the line at once, as a cancelled
// sleeper does, and its handler is dropped without running.
class ManualAlarm final : public Clock::Alarm {
public:
    ManualAlarm(std::weak_ptr<ManualClock::State> state, std::shared_ptr<Waiter> waiter)
        : state_(std::move(state)), waiter_(std::move(waiter)) {}
    ~ManualAlarm() override {
        if (const auto state = state_.lock()) {
            (void)state->take(waiter_);
        }
    }
    ManualAlarm(const ManualAlarm&) = delete;
    ManualAlarm& operator=(const ManualAlarm&) = delete;

private:
    std::weak_ptr<ManualClock::State> state_;
    std::shared_ptr<Waiter> waiter_;
};

// A plain function rather than inline in the coroutine (the co_await trap,
// see EventLoop.h).
asio::awaitable<bool> waitFor(std::shared_ptr<ManualClock::State> state, Clock::Duration duration) {
    return asio::async_initiate<decltype(asio::use_awaitable), void(bool)>(
        [state = std::move(state), duration](auto handler) { startSleep(state, duration, std::move(handler)); },
        asio::use_awaitable);
}

}  // namespace

ManualClock::ManualClock(TimePoint start) : state_(std::make_shared<State>()) {
    state_->now = start;
}

ManualClock::~ManualClock() {
    // Sleepers left behind wake as if cancelled rather than hanging forever.
    std::vector<std::shared_ptr<State::Waiter>> left;
    {
        std::lock_guard lock(state_->mutex);
        left.swap(state_->waiters);
        for (const auto& waiter : left) waiter->done = true;
    }
    for (const auto& waiter : left) waiter->resume(false);
}

Clock::TimePoint ManualClock::now() const {
    std::lock_guard lock(state_->mutex);
    return state_->now;
}

asio::awaitable<bool> ManualClock::sleep(Duration duration) {
    const auto cancellation = co_await asio::this_coro::cancellation_state;
    if (cancellation.cancelled() != asio::cancellation_type::none) co_return false;
    co_return co_await waitFor(state_, duration);
}

std::unique_ptr<Clock::Alarm> ManualClock::startAlarm(asio::any_io_executor executor, Duration duration,
                                                      std::function<void()> onTime) {
    auto tracked = asio::prefer(executor, asio::execution::outstanding_work.tracked);  // as startSleep's
    auto waiter = makeWaiter([tracked, onTime = std::move(onTime)](bool fired) {
        if (fired) {
            asio::post(tracked, onTime);
        }
    });
    enqueue(state_, asio::query(executor, asio::execution::context), waiter, duration);
    return std::make_unique<ManualAlarm>(state_, std::move(waiter));
}

void ManualClock::advance(Duration duration) {
    std::vector<std::shared_ptr<State::Waiter>> due;
    {
        std::lock_guard lock(state_->mutex);
        state_->now = later(state_->now, duration);
        const auto now = state_->now;
        auto& waiters = state_->waiters;
        const auto firstLater = std::stable_partition(waiters.begin(), waiters.end(),
                                                      [now](const auto& waiter) { return waiter->deadline <= now; });
        due.assign(waiters.begin(), firstLater);
        waiters.erase(waiters.begin(), firstLater);
        std::stable_sort(due.begin(), due.end(),
                         [](const auto& left, const auto& right) { return left->deadline < right->deadline; });
        for (const auto& waiter : due) waiter->done = true;
    }
    for (const auto& waiter : due) waiter->resume(true);
}

std::size_t ManualClock::sleeperCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->waiters.size();
}

}  // namespace orvanta::platform
