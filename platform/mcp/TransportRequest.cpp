#include "platform/mcp/TransportRequest.h"

#include <cstddef>
#include <iterator>

#include "platform/json/ASCIIText.h"
#include "platform/mcp/JSONRPCCodec.h"

namespace orvanta::platform::mcp {

namespace {

// Shorter names first, so that most comparisons end at the length; names of
// one length in case-blind byte order.
bool caseBlindLess(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    if (a == b) {
        return false;  // the usual match: sent as it is looked up
    }
    for (std::size_t index = 0; index < a.size(); ++index) {
        const auto x = static_cast<unsigned char>(lowerASCII(a[index]));
        const auto y = static_cast<unsigned char>(lowerASCII(b[index]));
        if (x != y) {
            return x < y;
        }
    }
    return false;
}

}  // namespace

bool HeaderNameOrder::operator()(std::string_view a, std::string_view b) const {
    if (caseBlindLess(a, b)) {
        return true;
    }
    return !caseBlindLess(b, a) && a < b;
}

bool HeaderNameOrder::operator()(std::string_view a, AnySpelling b) const { return caseBlindLess(a, b.name); }

bool HeaderNameOrder::operator()(AnySpelling a, std::string_view b) const { return caseBlindLess(a.name, b); }

std::optional<std::string_view> TransportRequest::header(std::string_view name) const {
    const HeaderNameOrder::AnySpelling anySpelling{name};
    const auto isSpelling = [&](const auto& entry) { return !headers.key_comp()(anySpelling, entry.first); };
    const auto first = headers.lower_bound(anySpelling);
    if (first == headers.end() || !isSpelling(*first)) {
        return std::nullopt;
    }
    auto last = std::next(first);
    if (last == headers.end() || !isSpelling(*last)) {
        return first->second;  // the usual case: one spelling, read in place
    }
    // Names differing only in case are one header: join them like repeated lines,
    // so a second spelling cannot slip a value past a check of the first.
    if (const auto joined = joinedHeaders.find(name); joined != joinedHeaders.end()) {
        return joined->second;
    }
    std::string value = first->second;
    for (; last != headers.end() && isSpelling(*last); ++last) {
        value += ", ";
        value += last->second;
    }
    return joinedHeaders.emplace(std::string(name), std::move(value)).first->second;
}

const std::optional<nlohmann::json>& TransportRequest::message() const {
    if (!parsedBody) {
        parsedBody.emplace(body ? parseJSON(*body) : std::nullopt);
    }
    return *parsedBody;
}

std::optional<nlohmann::json> TransportRequest::takeMessage() {
    (void)message();
    return std::move(*parsedBody);
}

}  // namespace orvanta::platform::mcp
