#pragma once
// Small persistent settings: one JSON object in a file of the user's
// configuration folder. Every write re-reads the file, changes one key and
// replaces the file atomically, so a crash never leaves half a file and a
// value written by another instance on the same file is not lost.

#include "platform/Expected.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform {

class UserDefaults {
public:
    // "defaults.json" in a folder named after the bundle identifier, under
    // $XDG_CONFIG_HOME or else ~/.config.
    [[nodiscard]] static UserDefaults standard();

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

private:
    std::filesystem::path file_;
};

}  // namespace orvanta::platform
