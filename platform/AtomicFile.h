#pragma once
// Files replaced whole: a temporary file in the same folder, flushed, renamed
// over the old one and the rename flushed with the folder, so a crash never
// leaves half a file behind.

#include "platform/Expected.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace orvanta::platform {

// Creates `folder` and any missing parents, each readable by the owner only.
// `what` names the folder in the error ("the settings folder").
[[nodiscard]] Expected<void, std::string> makePrivateFolder(const std::filesystem::path& folder, std::string_view what);

// Writes `text` to `file` with permissions `mode`, making its folder when
// missing. `what` names the file in the error ("the settings file").
[[nodiscard]] Expected<void, std::string> writeFileAtomically(const std::filesystem::path& file, std::string_view text,
                                                              unsigned mode, std::string_view what);

// Flushes a folder's entries (after a rename or an unlink in it).
bool syncFolder(const std::filesystem::path& folder);

// Where a file's folder is: "." for a bare name.
[[nodiscard]] std::filesystem::path folderOf(const std::filesystem::path& file);

// "<what> <path>: <system's sentence for error>".
[[nodiscard]] std::string fileFailure(std::string_view what, const std::filesystem::path& path, int error);

}  // namespace orvanta::platform
