#pragma once
// Files that either hold everything written or keep what they held before.

#include <sys/types.h>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace orvanta::platform {

// Writes `bytes` to a temporary file beside `file` (created with `mode`),
// flushes it to disk and renames it over `file`. On failure the temporary
// file is removed and `file` is untouched. The folder must exist; flushing
// the rename with the folder is the caller's choice. Returns the failure, or
// an empty error code.
[[nodiscard]] std::error_code writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                                  mode_t mode);

}  // namespace orvanta::platform
