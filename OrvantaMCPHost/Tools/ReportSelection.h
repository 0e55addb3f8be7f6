#pragma once
// Filtering by name and cutting to a limit, as list_apps and list_workflows
// do: the kept entries stay in the provider's order, and the count is taken
// before the limit.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "OrvantaMCPHost/Tools/NameMatcher.h"

namespace orvanta {

template <class Entry>
struct ReportSelection {
    std::vector<const Entry*> taken;  // the first `limit` kept entries
    std::int64_t totalCount = 0;      // every kept entry
};

// `nameOf` gives the one text the name filter looks at.
template <class Entry, class NameOf>
[[nodiscard]] ReportSelection<Entry> selectEntries(const std::vector<Entry>& entries,
                                                   const std::optional<std::string>& nameContains,
                                                   std::optional<std::int64_t> limit, NameOf nameOf) {
    std::optional<NameMatcher> matcher;
    if (nameContains) {
        matcher.emplace(*nameContains);
    }
    ReportSelection<Entry> selection;
    for (const Entry& entry : entries) {
        if (matcher && !matcher->matches(nameOf(entry))) {
            continue;
        }
        ++selection.totalCount;
        if (!limit || selection.totalCount <= *limit) {
            selection.taken.push_back(&entry);
        }
    }
    return selection;
}

// The first `limit` entries, or all of them.
template <class Entry>
[[nodiscard]] std::vector<const Entry*> firstEntries(const std::vector<Entry>& entries,
                                                     std::optional<std::int64_t> limit) {
    std::vector<const Entry*> taken;
    for (const Entry& entry : entries) {
        if (limit && static_cast<std::int64_t>(taken.size()) >= *limit) {
            break;
        }
        taken.push_back(&entry);
    }
    return taken;
}

}  // namespace orvanta
