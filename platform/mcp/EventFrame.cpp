#include "platform/mcp/EventFrame.h"

namespace orvanta::platform::mcp {

std::string formatEvent(std::optional<std::string_view> eventID, std::optional<int> retryMs, std::string_view data) {
    std::string text;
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
        const auto end = data.find_first_of("\r\n", start);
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
