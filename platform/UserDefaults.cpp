/*
 * Keeps settings as one JSON object in a file that is read whole on every get and rewritten whole
 * on every change. Reads go through readObject, which turns any failure into an empty object.
 * Writes go through update, which holds a process-wide mutex while it loads the file, moves a
 * malformed file aside, applies the change and writes the file atomically. integerValue turns
 * whatever JSON type a key holds into a 64-bit integer.
 */
#include "platform/UserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/BuildInfo.h"
#include "platform/Folders.h"
#include "platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>

namespace orvanta::platform {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// One lock for every instance: two instances may name the same file.
std::mutex& fileMutex() {
    static std::mutex instance;
    return instance;
}

struct Contents {
    json object = json::object();
    bool malformed = false;  // present but not a JSON object
};

// A missing or empty file is an empty object; a file that cannot be read at
// all is an error, so that a write never replaces what it could not see.
Expected<Contents, std::string> load(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Contents{};
        return unexpected(fileFailure("Could not read the settings file", file, errno));
    }
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal is retried. On any other failure errno is saved before
        // close, because close may overwrite it.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return unexpected(fileFailure("Could not read the settings file", file, error));
        }
        if (got == 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (text.empty()) return Contents{};
    // Bad text parses to a discarded value. That case and valid JSON that is not an object (an
    // array or a number) both count as malformed and read as empty.
    json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) return Contents{json::object(), true};
    return Contents{std::move(parsed), false};
}

json readObject(const fs::path& file) {
    std::lock_guard lock(fileMutex());
    auto contents = load(file);
    // Any load failure, not only a missing file, reads as an empty object here, whereas update
    // returns the same failure and writes nothing.
    return contents ? std::move(contents->object) : json::object();
}

std::int64_t saturated(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exact in a double, so 9.3e18 gives the maximum and -2^63 itself casts to the
    // minimum. Infinities fall into the two limits, and 3.9 and -3.9 give 3 and -3.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);  // truncates towards zero
}

std::int64_t decimalInteger(std::string_view text) {
    if (text.starts_with('+')) {  // from_chars reads only '-'
        text.remove_prefix(1);
        // Without this check, "+-5" would reach from_chars as "-5" and read as -5; it gives 0
        // instead.
        if (text.starts_with('-')) return 0;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters ("12a", "5 "), leading spaces, no digits at all, or a value beyond the
    // 64-bit range all give 0.
    if (error != std::errc{} || end != text.data() + text.size()) return 0;
    return value;
}

std::int64_t integerValue(const json& value) {
    switch (value.type()) {
    case json::value_t::number_integer: return value.get<std::int64_t>();
    case json::value_t::number_unsigned: {
        // An unsigned value above the int64 maximum, such as 2^64 - 1, saturates at the maximum
        // instead of wrapping to a negative number.
        const auto whole = value.get<std::uint64_t>();
        return whole > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(whole);
    }
    case json::value_t::number_float: return saturated(value.get<double>());
    case json::value_t::boolean: return value.get<bool>() ? 1 : 0;
    case json::value_t::string: return decimalInteger(value.get_ref<const std::string&>());
    default: return 0;
    }
}

std::string compactUTCTime() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

const Logger& logger() {
    static const Logger instance(std::string(build::serverBundleIdentifier) + ".platform", "UserDefaults");
    return instance;
}

// The settings of the file are lost to this run, so the user is told where
// they went.
void reportKeptAside(const fs::path& file, const std::string& kept) {
    logger().error("The settings file %{public}s could not be read; it was kept as %{public}s and defaults are used.",
                   file.string(), kept);
}

// Moves a malformed file out of the way under a name of its own, never over
// an earlier one, so nothing the user had in it is lost.
Expected<void, std::string> keepAside(const fs::path& file) {
    const std::string base = file.string() + ".corrupt-" + compactUTCTime();
    // Tries the stamped name first, then the same name with "-2" up to "-999". RENAME_NOREPLACE
    // reports a taken name as EEXIST, and running out of names is also reported as EEXIST.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            syncFolder(folderOf(file));
            reportKeptAside(file, target);
            return {};
        }
        if (errno == EEXIST) continue;
        // Where the no-replace flag is not supported, a target that already exists is skipped by
        // checking for it first, and a plain rename is used.
        if (errno == EINVAL || errno == ENOSYS) {  // file system without no-replace renames
            if (::access(target.c_str(), F_OK) == 0) continue;
            if (::rename(file.c_str(), target.c_str()) == 0) {
                reportKeptAside(file, target);
                return {};
            }
        }
        // Any other rename failure stops at once. update then writes nothing, so the malformed
        // file stays where it was.
        return unexpected(fileFailure("Could not keep aside the malformed settings file", file, errno));
    }
    return unexpected(fileFailure("Could not keep aside the malformed settings file", file, EEXIST));
}

// Re-reads the file, applies `change` (which says whether it changed
// anything) and writes the result back.
template <class Change>
Expected<void, std::string> update(const fs::path& file, Change change) {
    // The mutex is held from the load to the write, so two threads of this process cannot both
    // read the old object and lose each other's change.
    std::lock_guard lock(fileMutex());
    auto contents = load(file);
    if (!contents) return unexpected(std::move(contents).error());
    if (contents->malformed) {
        // Once a malformed file is moved aside, the change is applied to an empty object, so the
        // new file holds only what this change adds.
        if (auto kept = keepAside(file); !kept) return kept;
    }
    // A change that alters nothing writes nothing. Removing an absent key leaves the file
    // untouched, although a malformed file has already been moved aside by this point.
    if (!change(contents->object)) return {};
    std::string text;
    try {
        text = contents->object.dump(2) + "\n";
    } catch (const json::exception& error) {  // a text that is not UTF-8
        return unexpected("Could not encode the settings for " + file.string() + ": " + error.what());
    }
    return writeFileAtomically(file, text, 0600, "the settings file");
}

}  // namespace

UserDefaults UserDefaults::standard() {
    return UserDefaults(configurationFolder() / build::serverBundleIdentifier / "defaults.json");
}

UserDefaults UserDefaults::previousStandard() {
    return UserDefaults(configurationFolder() / build::bundleIdentifier / "defaults.json");
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

std::int64_t UserDefaults::integer(std::string_view key) const {
    const json object = readObject(file_);
    const auto found = object.find(key);
    return found == object.end() ? 0 : integerValue(*found);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    const json object = readObject(file_);
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

Expected<void, std::string> UserDefaults::set(std::string_view key, std::int64_t value) {
    return update(file_, [&](json& object) {
        object[std::string(key)] = value;
        return true;
    });
}

Expected<void, std::string> UserDefaults::set(std::string_view key, std::string value) {
    return update(file_, [&](json& object) {
        object[std::string(key)] = std::move(value);
        return true;
    });
}

Expected<void, std::string> UserDefaults::remove(std::string_view key) {
    return update(file_, [&](json& object) { return object.erase(std::string(key)) > 0; });
}

Expected<bool, std::string> UserDefaults::carryOver(const UserDefaults& previous,
                                                   std::span<const std::string_view> keys) {
    std::error_code error;
    // If the file exists, or its existence cannot be determined, nothing is read from previous and
    // false is returned.
    if (fs::exists(file_, error) || error) {
        return false;  // carried over before, or written by this version
    }
    // A previous file that cannot be read gives an empty object, so nothing is copied and no error
    // is reported.
    const json earlier = readObject(previous.file_);
    bool found = false;
    auto copied = update(file_, [&](json& object) {
        for (const std::string_view key : keys) {
            if (const auto value = earlier.find(key); value != earlier.end()) {
                object[std::string(key)] = *value;
                found = true;
            }
        }
        // When no key is found the change reports no change. No file is then written, so the
        // carry-over is tried again at the next call.
        return found;
    });
    if (!copied) {
        return unexpected(std::move(copied).error());
    }
    return found;
}

}  // namespace orvanta::platform
