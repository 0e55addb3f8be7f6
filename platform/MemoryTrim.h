#pragma once
// Gives memory back to the system after a burst: freed heap pages stay with
// the process until the allocator is asked to return them.

#include <asio/any_io_executor.hpp>

namespace orvanta::platform {

// Returns the heap's free pages to the system a second from now, on `loop`;
// calls meanwhile join that one return, so a steady stream costs one a second.
void trimMemorySoon(const asio::any_io_executor& loop);

}  // namespace orvanta::platform
