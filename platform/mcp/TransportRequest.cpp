#include "platform/mcp/TransportRequest.h"

#include <algorithm>
#include <cctype>

namespace orvanta::platform::mcp {

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<std::string> TransportRequest::header(std::string_view name) const {
    // Names differing only in case are one header: join them like repeated lines,
    // so a second spelling cannot slip a value past a check of the first.
    std::optional<std::string> value;
    for (const auto& [key, text] : headers) {
        if (!equalIgnoringCase(key, name)) {
            continue;
        }
        if (value) {
            *value += ", ";
            *value += text;
        } else {
            value = text;
        }
    }
    return value;
}

}  // namespace orvanta::platform::mcp
