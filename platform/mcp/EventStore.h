#pragma once
// The events a session transport has sent, kept for replay after a client
// reconnects with "Last-Event-ID". Bounded: the oldest go first.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::platform::mcp {

struct StoredEvent {
    std::string streamID;
    std::string eventID;
    std::optional<std::string> message;  // absent for a priming event
    bool isResponse = false;             // the response that ends its request stream
};

struct EventStoreLimits {
    std::size_t maxEvents = 1024;
    std::size_t maxMessageBytes = 16 * 1024 * 1024;
};

class EventStore {
public:
    explicit EventStore(EventStoreLimits limits = {});

    // Stores the event, then drops the oldest until both limits hold again.
    void append(StoredEvent event);

    struct Replay {
        std::string streamID;
        // The stored event named was itself the response of its request.
        bool namedResponse = false;
        // Later events of the same stream that carry a message, oldest first.
        std::vector<StoredEvent> events;
    };
    // Nothing when no stored event has that id.
    [[nodiscard]] std::optional<Replay> replayAfter(std::string_view eventID) const;

    [[nodiscard]] std::size_t size() const { return events_.size(); }
    [[nodiscard]] std::size_t messageBytes() const { return messageBytes_; }

private:
    EventStoreLimits limits_;
    std::deque<StoredEvent> events_;
    std::size_t messageBytes_ = 0;
};

}  // namespace orvanta::platform::mcp
