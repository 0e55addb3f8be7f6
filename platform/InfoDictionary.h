#pragma once
// The server application's information dictionary: its own identifier
// (build::serverBundleIdentifier) and versions as the build recorded them,
// under the keys "CFBundleIdentifier", "CFBundleShortVersionString" and
// "CFBundleVersion".

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform {

// A JSON object, or null when there is no dictionary.
[[nodiscard]] nlohmann::json mainBundleInfo();

// The value under `key` when `info` is an object holding a text there.
[[nodiscard]] std::optional<std::string> infoString(const nlohmann::json& info, std::string_view key);

// infoString() of the current dictionary.
[[nodiscard]] std::optional<std::string> mainBundleString(std::string_view key);

// Replaces the dictionary for as long as it lives, so tests can take values
// away or give them the wrong type. Replacements nest; reads from other
// threads see either the old or the new dictionary.
class ScopedMainBundleInfo {
public:
    explicit ScopedMainBundleInfo(nlohmann::json replacement);
    ~ScopedMainBundleInfo();
    ScopedMainBundleInfo(const ScopedMainBundleInfo&) = delete;
    ScopedMainBundleInfo& operator=(const ScopedMainBundleInfo&) = delete;

private:
    std::optional<nlohmann::json> previous_;
};

}  // namespace orvanta::platform
