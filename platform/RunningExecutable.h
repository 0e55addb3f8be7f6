#pragma once
// What the running program is on disk: its path and the digest of its bytes,
// which stand for the location and the code signature other systems record.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace orvanta::platform {

// The real path of the running executable; absent when it cannot be resolved.
[[nodiscard]] std::optional<std::filesystem::path> runningExecutablePath();

// SHA-256 of a file's bytes; absent when it cannot be read whole.
[[nodiscard]] std::optional<std::array<std::uint8_t, 32>> fileSHA256(const std::filesystem::path& file);

// True inside a Flatpak (/.flatpak-info) or a Snap ($SNAP set): such a
// process cannot register an agent of its own.
[[nodiscard]] bool isSandboxedProcess();

}  // namespace orvanta::platform
