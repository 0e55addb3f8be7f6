/*
 * Compares version texts run by run, and builds the running app and system versions that satisfies
 * holds against a manifest entry's minimums.
 */
#include "OrvantaMCPService/Versions/AppVersion.h"

#include "OrvantaMCPService/Versions/MCPServerVersion.h"

#include "platform/InfoDictionary.h"
#include "platform/SystemVersion.h"

namespace orvanta {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Cuts the leading digit run off text and advances the view past it; the run is empty when text
// starts with a non-digit.
std::string_view takeDigits(std::string_view& text) {
    std::size_t length = 0;
    while (length < text.size() && isDigit(text[length])) ++length;
    const auto digits = text.substr(0, length);
    text.remove_prefix(length);
    return digits;
}

// Compares two digit runs by value without converting them, so no run is
// too long: without leading zeros, the longer run is the larger number.
int compareDigitRuns(std::string_view a, std::string_view b) {
    const auto significant = [](std::string_view digits) {
        // A run of zeros strips to empty, so "000" and "0" compare equal.
        const auto first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
    };
    a = significant(a);
    b = significant(b);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Same length without leading zeros, so text order is numeric order: "19" before "21".
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

int compareVersionsNumerically(std::string_view a, std::string_view b) {
    while (!a.empty() && !b.empty()) {
        // Trace "1.10" against "1.9": runs 1 and 1 tie, the dots tie, then runs 10 and 9 give 1.
        if (isDigit(a.front()) && isDigit(b.front())) {
            if (const int order = compareDigitRuns(takeDigits(a), takeDigits(b)); order != 0) return order;
            continue;
        }
        // Unsigned bytes, so characters above 127 order after ASCII.
        const auto left = static_cast<unsigned char>(a.front());
        const auto right = static_cast<unsigned char>(b.front());
        if (left != right) return left < right ? -1 : 1;
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    // The text that ran out first orders before: "26.0" against "26.0.1" gives -1.
    if (a.empty() && b.empty()) return 0;
    return a.empty() ? -1 : 1;
}

AppVersion AppVersion::current() {
    const auto system = platform::currentSystemVersion();
    return AppVersion{
        platform::mainBundleString("CFBundleShortVersionString").value_or("0"),
        std::to_string(system.major) + "." + std::to_string(system.minor) + "." + std::to_string(system.patch),
    };
}

bool AppVersion::satisfies(const MCPServerVersion& entry) const {
    // Marketing 2.3 against a minimum of 2.10 gives -1, so the entry is refused before the system
    // check.
    if (compareVersionsNumerically(marketingVersion, entry.minimumAppVersion) < 0) return false;
    return compareVersionsNumerically(systemVersion, entry.minimumSystemVersion) >= 0;
}

}  // namespace orvanta
