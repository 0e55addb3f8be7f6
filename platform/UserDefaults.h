#pragma once
// Small persistent settings: one JSON object in a file of the user's
// configuration folder. Every write re-reads the file, changes one key and
// replaces the file atomically, so a crash never leaves half a file and a
// value written by another instance on the same file is not lost. A file
// that holds no JSON object reads as empty and is kept aside under a name of
// its own at the next write, with one error record saying where.

#include "platform/Expected.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvanta::platform {

class UserDefaults {
public:
    // "defaults.json" in a folder named after the server application's
    // identifier, under $XDG_CONFIG_HOME or else ~/.config.
    [[nodiscard]] static UserDefaults standard();
    // Where versions that took the companion's identifier as their own kept
    // their settings.
    [[nodiscard]] static UserDefaults previousStandard();

    explicit UserDefaults(std::filesystem::path file);

    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

    // 0 when the key is absent or holds no number. Whole numbers as stored
    // (saturated beyond the 64-bit range), other numbers truncated towards
    // zero, true 1 and false 0, a text that is exactly a decimal integer its
    // value.
    [[nodiscard]] std::int64_t integer(std::string_view key) const;
    // The value when it is a text.
    [[nodiscard]] std::optional<std::string> string(std::string_view key) const;

    [[nodiscard]] Expected<void, std::string> set(std::string_view key, std::int64_t value);
    [[nodiscard]] Expected<void, std::string> set(std::string_view key, std::string value);
    [[nodiscard]] Expected<void, std::string> remove(std::string_view key);

    // Copies the `keys` that `previous` holds into this file, once: only
    // while this file does not exist yet. True when something was copied.
    [[nodiscard]] Expected<bool, std::string> carryOver(const UserDefaults& previous,
                                                       std::span<const std::string_view> keys);

private:
    std::filesystem::path file_;
};

}  // namespace orvanta::platform
