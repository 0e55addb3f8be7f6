#pragma once
// The user's folders as the XDG base-directory convention finds them, read
// from the environment at each call.

#include <filesystem>

namespace orvanta::platform {

// $HOME when absolute, else the password database's entry, else the
// working folder.
[[nodiscard]] std::filesystem::path homeFolder();

// $XDG_CONFIG_HOME when absolute (relative values are ignored, as the
// convention says), else ~/.config.
[[nodiscard]] std::filesystem::path configurationFolder();

}  // namespace orvanta::platform
