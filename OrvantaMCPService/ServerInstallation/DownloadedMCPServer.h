#pragma once
// A verified server archive, stored for the caller to install.

#include <filesystem>
#include <string>

namespace orvanta {

struct DownloadedMCPServer {
    std::filesystem::path localURL;  // the archive, in a folder of its own that the caller now owns
    std::string version;             // the manifest entry's version
    std::string suggestedFilename;   // the archive's file name, the last component of localURL

    friend bool operator==(const DownloadedMCPServer&, const DownloadedMCPServer&) = default;
};

}  // namespace orvanta
