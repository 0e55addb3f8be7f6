#include "platform/mcp/EventFrame.h"

#include <algorithm>

namespace orvanta::platform::mcp {

namespace {

// The first CR or LF at or after `start`. Two single-byte searches (memchr)
// rather than a search for either of two characters, which looks each byte
// up in the pair.
std::size_t lineBreakFrom(std::string_view data, std::size_t start) {
    return std::min(data.find('\n', start), data.find('\r', start));
}

}  // namespace

std::string formatEvent(std::optional<std::string_view> eventID, std::optional<int> retryMs, std::string_view data) {
    std::string text;
    text.reserve(data.size() + (eventID ? eventID->size() : 0) + 32);
    if (eventID && eventID->find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos) {
        text += "id: ";
        text += *eventID;
        text += '\n';
    }
    if (retryMs) {
        text += "retry: ";
        text += std::to_string(*retryMs);
        text += '\n';
    }
    // JSON text holds no raw line break; split anyway (at CR LF, CR or LF, as
    // event-stream readers do) so no data can end the event early.
    std::size_t start = 0;
    while (true) {
        const auto end = lineBreakFrom(data, start);
        text += "data: ";
        text += data.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        text += '\n';
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
        if (data[end] == '\r' && start < data.size() && data[start] == '\n') {
            ++start;
        }
    }
    text += '\n';
    return text;
}

}  // namespace orvanta::platform::mcp
