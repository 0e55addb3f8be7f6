#include "OrvantaMCPHost/Tools/NameMatcher.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace orvanta {
namespace {

icu::UnicodeString fromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::u16string toU16(const icu::UnicodeString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.getBuffer()), static_cast<std::size_t>(text.length()));
}

// Canonical caseless form: NFD, full case folding, NFD again (folding can
// produce characters that decompose). Equal keys mean the texts are
// canonically equivalent once case is ignored.
std::u16string caselessKey(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) {
        icu::UnicodeString folded(text);
        return toU16(folded.foldCase());
    }
    icu::UnicodeString decomposed = nfd->normalize(text, status);
    decomposed.foldCase();
    icu::UnicodeString key = nfd->normalize(decomposed, status);
    if (U_FAILURE(status)) {
        return toU16(decomposed);
    }
    return toU16(key);
}

// The caseless key of each grapheme cluster of `text`, in order. Keys of
// consecutive clusters concatenate to the key of the whole run: a cluster
// never starts with a combining mark except after a control character, which
// canonical reordering never crosses.
std::vector<std::u16string> clusterKeys(std::string_view text) {
    icu::UnicodeString unicode = fromUTF8(text);
    std::vector<std::u16string> keys;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> clusters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !clusters) {
        // Without cluster data, fall back to code points as the units.
        for (int32_t start = 0; start < unicode.length(); start = unicode.moveIndex32(start, 1)) {
            keys.push_back(caselessKey(unicode.tempSubStringBetween(start, unicode.moveIndex32(start, 1))));
        }
        return keys;
    }
    clusters->setText(unicode);
    int32_t start = clusters->first();
    for (int32_t end = clusters->next(); end != icu::BreakIterator::DONE; start = end, end = clusters->next()) {
        keys.push_back(caselessKey(unicode.tempSubStringBetween(start, end)));
    }
    return keys;
}

}  // namespace

NameMatcher::NameMatcher(std::string_view part) : key_(caselessKey(fromUTF8(part))) {}

bool NameMatcher::matches(std::string_view name) const {
    if (key_.empty()) {
        return true;
    }
    const std::vector<std::u16string> keys = clusterKeys(name);
    for (std::size_t first = 0; first < keys.size(); ++first) {
        std::size_t matched = 0;  // code units of key_ matched so far
        for (std::size_t cluster = first; cluster < keys.size(); ++cluster) {
            const std::u16string& unit = keys[cluster];
            if (matched + unit.size() > key_.size() || key_.compare(matched, unit.size(), unit) != 0) {
                break;
            }
            matched += unit.size();
            if (matched == key_.size()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace orvanta
