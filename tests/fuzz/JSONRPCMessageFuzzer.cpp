// The reading of JSON-RPC messages (the endpoint's own and the transport's
// codec) and the transport's checks of the request that carries them.
//
// Input: a request in a loose text form, so header values may hold any byte:
//     METHOD /path
//     Name: value
//     ...
//     <empty line>
//     body
// Without an empty line the request has no body.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "TransportChecks.h"
#include "platform/mcp/JSONRPCCodec.h"

namespace {

using orvanta::fuzz::require;
using orvanta::platform::mcp::TransportRequest;

// Splits off the text up to the next "\n"; false when there is none.
bool takeLine(std::string_view& text, std::string_view& line) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) {
        return false;
    }
    line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return true;
}

TransportRequest requestOf(std::string_view text) {
    TransportRequest request;
    std::string_view line;
    if (!takeLine(text, line)) {
        request.method = std::string(text);
        return request;
    }
    const auto space = line.find(' ');
    request.method = std::string(line.substr(0, space));
    request.path = space == std::string_view::npos ? "" : std::string(line.substr(space + 1));
    while (takeLine(text, line)) {
        if (line.empty()) {
            request.body = std::string(text);
            break;
        }
        const auto colon = line.find(':');
        auto value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
        auto [entry, inserted] = request.headers.try_emplace(std::string(line.substr(0, colon)), value);
        if (!inserted) {
            entry->second += ", ";
            entry->second += value;
        }
    }
    return request;
}

// The transport's codec: what it classifies as a message has a usable id
// when it needs one, and what it writes is nlohmann's text and reads back as
// the same value.
void checkCodec(std::string_view body) {
    using namespace orvanta::platform::mcp;
    const auto value = parseJSON(body);
    if (!value) {
        return;
    }
    const std::string written = writeJSON(*value);
    require(written == value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
            "JSON is written as nlohmann writes it");
    require(parseJSON(written) == value, "written JSON reads back as the same value");
    const auto kind = classifyMessage(*value);
    if (!kind || *kind == MessageKind::notification) {
        return;
    }
    const auto& id = value->at("id");
    const auto text = requestIDText(id);
    require(text.has_value(), "a request or response has a usable id");
    require(requestIDText(canonicalRequestID(id)) == text, "the canonical id has the same text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto request = requestOf(text);
    std::transform(request.method.begin(), request.method.end(), request.method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    orvanta::fuzz::checkTransportRequest(request, 8723);
    if (request.body) {
        checkCodec(*request.body);
    }
    return 0;
}
