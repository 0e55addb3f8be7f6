#pragma once
// The body of a streaming answer: chunks made by a session and written out by
// the connection that asked for them. One producer, one consumer, both on the
// event loop.

#include <asio/awaitable.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/LoopEvent.h"

namespace orvanta::platform::mcp {

class EventStream : public std::enable_shared_from_this<EventStream> {
public:
    struct Finished {};
    struct Failed {
        std::string reason;
    };
    using Item = std::variant<std::string, Finished, Failed>;

    static std::shared_ptr<EventStream> make();

    // Producer side. Chunks after the end are dropped.
    void yield(std::string chunk);
    void finish();
    void fail(std::string reason);

    // Consumer side: the next chunk, or how the stream ended. A wait cut
    // short by per-operation cancellation gives Failed and leaves the stream
    // as it was. One wait at a time.
    asio::awaitable<Item> next();
    // The consumer gives up (the peer went away or a write failed): the
    // stream ends and the producer's cancellation handler runs once.
    void cancel();

    // Producer side: called once when the consumer cancels.
    void onCancel(std::function<void()> handler);

    // Only make() makes one: a stream is always shared by its two sides.
    class MadeByMake {
        friend class EventStream;
        MadeByMake() = default;
    };
    explicit EventStream(MadeByMake /*unused*/) {}

private:
    std::optional<Item> take();
    void wake();
    void end(Item terminal);

    // Waiting items from nextItem_ on; a request stream holds two or three in
    // all, so a vector emptied once it is read up serves better than a deque,
    // which allocates twice before its first item.
    std::vector<Item> items_;
    std::size_t nextItem_ = 0;
    std::optional<Item> terminal_;  // how the stream ended, once the consumer has seen it
    bool producerEnded_ = false;
    bool cancelled_ = false;
    bool cancelNoticePending_ = false;  // cancelled before a handler was installed
    std::function<void()> cancelHandler_;
    // The consumer's wait, set by the producer; made on the consumer's executor.
    std::optional<LoopEvent> wakeUp_;
};

}  // namespace orvanta::platform::mcp
