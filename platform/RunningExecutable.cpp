/*
 * Tells what the running program is on disk: the resolved target of /proc/self/exe, and a SHA-256
 * of a file read in 64 KiB chunks through OpenSSL's EVP interface. It also tells whether Flatpak
 * or Snap markers are present.
 */
#include "platform/RunningExecutable.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

namespace orvanta::platform {

namespace fs = std::filesystem;

std::optional<fs::path> runningExecutablePath() {
    std::error_code error;
    auto path = fs::canonical("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return path;
}

std::optional<std::array<std::uint8_t, 32>> fileSHA256(const fs::path& file) {
    std::error_code error;
    // A failed status check also returns false here, so a file that cannot be examined gives no
    // digest.
    if (!fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return std::nullopt;
    }
    char chunk[1 << 16];
    // A last short chunk fails read() but leaves gcount() above zero, so it is still hashed. For
    // example, a 70000-byte file is hashed as 65536 bytes, then 4464.
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
        if (EVP_DigestUpdate(context.get(), chunk, static_cast<std::size_t>(stream.gcount())) != 1) {
            return std::nullopt;
        }
    }
    // bad() marks a read error, as opposed to the ordinary end of file, so a digest of part of the
    // file is never returned.
    if (stream.bad()) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 32> digest{};
    unsigned length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) {
        return std::nullopt;
    }
    return digest;
}

bool isSandboxedProcess() {
    std::error_code error;
    if (fs::exists("/.flatpak-info", error)) {
        return true;
    }
    const char* snap = std::getenv("SNAP");
    return snap != nullptr && *snap != '\0';
}

}  // namespace orvanta::platform
