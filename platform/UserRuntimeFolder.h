#pragma once
// A folder only this user can enter, for files that live as long as the
// session (the running-copy locks and the local service's socket), found by
// one rule on every side, so that a copy started from a terminal, ssh, su or
// cron meets the copy of the desktop session:
//   1. $XDG_RUNTIME_DIR when it is an absolute, private folder of ours;
//   2. else /run/user/<uid> when it is a real folder of ours with mode 0700
//      (where a desktop session's $XDG_RUNTIME_DIR points);
//   3. else /tmp/<fallbackName>-<uid>/, made 0700 and checked.
// "Private" means a real folder (not a link), owned by this user, that no
// group or other user may enter.

#include "platform/Expected.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace orvanta::platform {

[[nodiscard]] Expected<std::filesystem::path, std::string> userRuntimeFolder(std::string_view fallbackName);

// The /tmp folder of step 3, whether or not it exists.
[[nodiscard]] std::filesystem::path fallbackRuntimeFolder(std::string_view fallbackName);

// Where step 2 looks for the per-user folders: "/run/user", unless
// ORVANTA_USER_RUNTIME_ROOT names another absolute folder. The tests give
// the rule a root of their own this way instead of the machine's. It opens
// nothing: whoever can set it can set $XDG_RUNTIME_DIR, which wins over it,
// and the folder found under it must pass the same checks.
[[nodiscard]] std::filesystem::path userRuntimeRoot();

}  // namespace orvanta::platform
