#pragma once
// A folder only this user can enter, for files that live as long as the
// session: $XDG_RUNTIME_DIR when it is an absolute folder of ours that no
// group or other user may enter, else /tmp/<name>-<uid>/, made 0700 and
// checked (a real folder, not a link, ours, private).

#include "platform/Expected.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace orvanta::platform {

[[nodiscard]] Expected<std::filesystem::path, std::string> userRuntimeFolder(std::string_view fallbackName);

}  // namespace orvanta::platform
