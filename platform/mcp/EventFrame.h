#pragma once
// The text of one server-sent event.

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform::mcp {

// "id: …", "retry: …" and one "data: …" line per line of `data`, each ended by
// a line feed, then an empty line. An id that holds a line break or NUL cannot
// be framed and is left out, so a client's request id cannot inject fields.
[[nodiscard]] std::string formatEvent(std::optional<std::string_view> eventID, std::optional<int> retryMs,
                                      std::string_view data);

}  // namespace orvanta::platform::mcp
