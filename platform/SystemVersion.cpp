/*
 * Turns a kernel release string from uname into three numbers. It reads runs of digits separated
 * by dots and stops at the first part that does not fit.
 */
#include "platform/SystemVersion.h"

#include <sys/utsname.h>

#include <charconv>
#include <optional>

namespace orvanta::platform {
namespace {

// Reads one run of digits from the front of `text`.
std::optional<std::int64_t> takeNumber(std::string_view& text) {
    // from_chars would accept a leading minus sign for a signed type, so a digit is required
    // first.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

}  // namespace

SystemVersion parseSystemVersion(std::string_view release) {
    SystemVersion version;
    std::int64_t* parts[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t index = 0; index < std::size(parts); ++index) {
        if (index > 0) {
            // For example, "6.1" gives 6.1.0, since no dot follows the 1, and "6.1-rc2" also gives
            // 6.1.0.
            if (!release.starts_with('.')) break;
            release.remove_prefix(1);
        }
        const auto number = takeNumber(release);
        // A part that is not a number, or that overflows, ends parsing, leaving it and every later
        // part at 0.
        if (!number) break;
        *parts[index] = *number;
    }
    return version;
}

SystemVersion currentSystemVersion() {
    utsname names{};
    if (::uname(&names) != 0) return {};
    return parseSystemVersion(names.release);
}

}  // namespace orvanta::platform
