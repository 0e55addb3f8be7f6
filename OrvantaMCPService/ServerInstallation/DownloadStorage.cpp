// Where a verified archive goes: a fresh private folder per download.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "OrvantaMCPService/ServerInstallation/LiveMCPServerInstallationService.h"
#include "platform/AtomicFile.h"
#include "platform/UUID.h"

namespace orvanta {
namespace {

// Used whenever the URL's last path component is not a plain name.
constexpr std::string_view fallbackFileName = "OrvantaMCPServer.zip";

// Accepts a non-empty name made of ASCII letters, digits and `.-_+` that does not start with a
// dot. `server-1.2.zip` passes, while `.zip`, `a b.zip` and any name containing a slash do not.
bool isPlainFileName(std::string_view name) {
    const auto isPlain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_' || c == '+';
    };
    return !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), isPlain);
}

Unexpected<MCPServerInstallationError> writeFailure(std::string description) {
    return unexpected(MCPServerInstallationError::download("couldn't write the download: " + description));
}

Unexpected<MCPServerInstallationError> writeFailure(std::error_code error) {
    return writeFailure(error.message());
}

}  // namespace

std::string LiveMCPServerInstallationService::downloadFileName(const platform::URL& archiveURL) {
    std::string name = archiveURL.lastPathComponent();
    return isPlainFileName(name) ? name : std::string(fallbackFileName);
}

Expected<std::filesystem::path, MCPServerInstallationError> LiveMCPServerInstallationService::storeDownload(
    std::string_view bytes, std::string_view fileName) {
    // Rejects names that could escape or alias the folder: empty, `.`, `..`, or any name
    // containing a slash or NUL. The two-character view is needed so that NUL is part of the
    // search set.
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        return writeFailure(std::make_error_code(std::errc::invalid_argument));
    }
    std::error_code error;
    const auto temporary = std::filesystem::temp_directory_path(error);
    if (error) {
        return writeFailure(error);
    }
    // mkdir, not create_directories: a folder that exists already (or a link
    // planted in its place) fails instead of being written into.
    auto folder = temporary / ("mcp-server-download-" + platform::makeUUIDString());
    // Mode 0700 keeps the folder private to the user. The UUID makes a name clash unlikely, and a
    // clash fails here instead of reusing the folder.
    if (::mkdir(folder.c_str(), 0700) != 0) {
        return writeFailure(platform::fileFailure("Could not create the download folder", folder, errno));
    }
    auto file = folder / fileName;
    // The archive is written atomically with mode 0644. The folder and the file are left for the
    // caller to remove.
    if (auto written = platform::writeFileAtomically(file, bytes, 0644, "the download"); !written) {
        return writeFailure(std::move(written).error());
    }
    return file;
}

}  // namespace orvanta
