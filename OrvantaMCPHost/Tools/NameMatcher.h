#pragma once
// The nameContains filter: does a name contain a part, ignoring case but not
// diacritics, with canonically equivalent spellings equal ("é" precomposed or
// as "e" plus a combining accent). A match starts and ends on user-perceived
// character boundaries, so "e" is not found inside "é". Case is compared by
// full Unicode case folding, so "ß" matches "SS".

#include <string>
#include <string_view>

namespace orvanta {

class NameMatcher {
public:
    explicit NameMatcher(std::string_view part);

    // Every name contains an empty part.
    [[nodiscard]] bool matches(std::string_view name) const;

private:
    std::u16string key_;  // the part, case-folded and decomposed
};

}  // namespace orvanta
