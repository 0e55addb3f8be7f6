/*
 * Keeps header lines in a vector sorted by HeaderNameOrder, so that names differing only in letter
 * case sit side by side while each spelling remains its own entry. A lookup by any spelling first
 * finds that case-blind range; at() and erase() then require the exact spelling. joining() builds
 * the vector from raw lines, sorting once and merging repeats of one spelling into a
 * comma-separated value.
 */
#include "platform/mcp/TransportHeaders.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "platform/ASCIIText.h"

namespace orvanta::platform::mcp {

namespace {

// Shorter names first, so that most comparisons end at the length; names of
// one length in case-blind byte order.
bool caseBlindLess(std::string_view a, std::string_view b) {
    // Example: "Host" (length 4) sorts before "Accept" (length 6) without any letter being
    // compared.
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    if (a == b) {
        return false;  // the usual match: sent as it is looked up
    }
    // Same length, different bytes: "ETag" and "etag" lower to equal bytes, so neither is less and
    // they count as one name.
    for (std::size_t index = 0; index < a.size(); ++index) {
        const auto x = static_cast<unsigned char>(lowerASCII(a[index]));
        const auto y = static_cast<unsigned char>(lowerASCII(b[index]));
        if (x != y) {
            return x < y;
        }
    }
    return false;
}

constexpr HeaderNameOrder nameOrder;

}  // namespace

// Ties between case-blind equal names are broken by exact bytes, which gives a strict order over
// spellings: "ETag" sorts before "etag" because 'E' (0x45) < 'e' (0x65).
bool HeaderNameOrder::operator()(std::string_view a, std::string_view b) const {
    if (caseBlindLess(a, b)) {
        return true;
    }
    return !caseBlindLess(b, a) && a < b;
}

// Against AnySpelling only letter case is ignored, so every spelling of a name is equivalent to
// it.
bool HeaderNameOrder::operator()(std::string_view a, AnySpelling b) const { return caseBlindLess(a, b.name); }

bool HeaderNameOrder::operator()(AnySpelling a, std::string_view b) const { return caseBlindLess(a.name, b); }

TransportHeaders::TransportHeaders(std::initializer_list<value_type> entries) {
    entries_.reserve(entries.size());
    for (const auto& [name, value] : entries) {
        (void)try_emplace(std::string(name), value);
    }
}

TransportHeaders TransportHeaders::joining(std::vector<value_type> lines) {
    // The sort is stable, so repeated lines of one spelling keep their arrival order when joined.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const value_type& a, const value_type& b) { return nameOrder(a.first, b.first); });
    auto kept = lines.begin();
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        // Only the exact spelling merges. Lines Accept: a, Host: h, Accept: b become Host: h and
        // Accept: a, b, while a line accept: c would remain a separate entry after them.
        if (kept != lines.begin() && std::prev(kept)->first == line->first) {
            std::prev(kept)->second.append(", ").append(line->second);
            continue;
        }
        // Once a merge has happened, kept trails line; the check avoids moving an entry onto
        // itself.
        if (kept != line) {
            *kept = std::move(*line);
        }
        ++kept;
    }
    lines.erase(kept, lines.end());
    TransportHeaders headers;
    headers.entries_ = std::move(lines);
    return headers;
}

std::string& TransportHeaders::operator[](std::string name) { return try_emplace(std::move(name)).first->second; }

const std::string& TransportHeaders::at(std::string_view name) const {
    const auto [first, last] = spellingsOf(name);
    // Only the exact spelling counts: at("host") throws when only "Host" is stored.
    const auto found = std::find_if(first, last, [name](const value_type& entry) { return entry.first == name; });
    if (found == last) {
        throw std::out_of_range("No header line named " + std::string(name));
    }
    return found->second;
}

std::size_t TransportHeaders::erase(std::string_view name) {
    const auto at = position(name);
    // lower_bound under the full order lands on the exact spelling if it is present, or else on a
    // neighbour, hence the equality check.
    if (at == entries_.end() || at->first != name) {
        return 0;
    }
    entries_.erase(at);
    return 1;
}

std::pair<TransportHeaders::const_iterator, TransportHeaders::const_iterator> TransportHeaders::spellingsOf(
    std::string_view name) const {
    const HeaderNameOrder::AnySpelling anySpelling{name};
    const auto first = std::lower_bound(
        entries_.begin(), entries_.end(), anySpelling,
        [](const value_type& entry, HeaderNameOrder::AnySpelling spelling) { return nameOrder(entry.first, spelling); });
    // Usually one spelling: walking on is cheaper than a second search.
    auto last = first;
    // The walk continues while the entry is case-blind equal to the name.
    while (last != entries_.end() && !nameOrder(anySpelling, last->first)) {
        ++last;
    }
    return {first, last};
}

TransportHeaders::iterator TransportHeaders::position(std::string_view name) {
    return std::lower_bound(entries_.begin(), entries_.end(), name,
                            [](const value_type& entry, std::string_view key) { return nameOrder(entry.first, key); });
}

}  // namespace orvanta::platform::mcp
