/*
 * Keeps sent events in a deque in arrival order, with a running total of their message bytes.
 * After each append it trims from the front until both limits hold. Replay finds the named event
 * by a linear search and collects the later events of that event's stream that carry a message.
 */
#include "platform/mcp/EventStore.h"

#include <algorithm>

namespace orvanta::platform::mcp {

namespace {

// A priming event has no message, so it counts zero bytes toward maxMessageBytes.
std::size_t bytesOf(const StoredEvent& event) { return event.message ? event.message->size() : 0; }

}  // namespace

EventStore::EventStore(EventStoreLimits limits) : limits_(limits) {}

void EventStore::append(StoredEvent event) {
    messageBytes_ += bytesOf(event);
    events_.push_back(std::move(event));
    // If an event's message alone exceeds maxMessageBytes, this loop drops it too and leaves the
    // store empty, with messageBytes_ back at 0.
    while (!events_.empty() && (events_.size() > limits_.maxEvents || messageBytes_ > limits_.maxMessageBytes)) {
        messageBytes_ -= bytesOf(events_.front());
        events_.pop_front();
    }
}

std::optional<EventStore::Replay> EventStore::replayAfter(std::string_view eventID) const {
    // Only the first event with that id is found; a later duplicate is never replayed from.
    const auto named = std::find_if(events_.begin(), events_.end(),
                                    [eventID](const StoredEvent& event) { return event.eventID == eventID; });
    if (named == events_.end()) {
        return std::nullopt;
    }
    Replay replay{named->streamID, named->isResponse, {}};
    for (auto it = std::next(named); it != events_.end(); ++it) {
        if (it->streamID == replay.streamID && it->message) {
            replay.events.push_back(*it);
        }
    }
    return replay;
}

}  // namespace orvanta::platform::mcp
