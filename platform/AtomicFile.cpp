#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace orvanta::platform {

std::error_code writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode) {
    std::string temporary = file.string() + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return {errno, std::generic_category()};
    }
    const auto abandon = [&](int error, bool open) {
        if (open) {
            ::close(fd);
        }
        ::unlink(temporary.c_str());
        return std::error_code(error, std::generic_category());
    };
    if (::fchmod(fd, mode) != 0) {
        return abandon(errno, true);
    }
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return abandon(written < 0 ? errno : EIO, true);
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fsync(fd) != 0) {
        return abandon(errno, true);
    }
    if (::close(fd) != 0) {
        return abandon(errno, false);
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        return abandon(errno, false);
    }
    return {};
}

}  // namespace orvanta::platform
