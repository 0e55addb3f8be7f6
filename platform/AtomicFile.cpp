/*
 * Replaces files whole. makePrivateFolder builds an owner-only folder chain, and
 * writeFileAtomically writes a unique temporary sibling, flushes it, renames it over the target,
 * then flushes the folder. Failures become strings from fileFailure, and each failure up to the
 * rename removes the temporary.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace orvanta::platform {

namespace fs = std::filesystem;

std::string fileFailure(std::string_view what, const fs::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

bool syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

Expected<void, std::string> makePrivateFolder(const fs::path& folder, std::string_view what) {
    const std::string failure = "Could not create " + std::string(what);
    // An existing entry is accepted as it is; its mode is not changed.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        return {};
    }
    // Only a missing parent (ENOENT) is worth recursing on; "/" and a bare name have no parent to
    // create, so the error stands.
    if (errno != ENOENT || !folder.has_parent_path() || folder.parent_path() == folder) {
        return unexpected(fileFailure(failure, folder, errno));
    }
    if (auto parent = makePrivateFolder(folder.parent_path(), what); !parent) {
        return parent;
    }
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        return {};
    }
    return unexpected(fileFailure(failure, folder, errno));
}

Expected<void, std::string> writeFileAtomically(const fs::path& file, std::string_view text, unsigned mode,
                                                std::string_view what) {
    const std::string failure = "Could not write " + std::string(what);
    const fs::path folder = folderOf(file);
    if (auto made = makePrivateFolder(folder, "the folder of " + std::string(what)); !made) {
        return made;
    }
    // mkostemp replaces the six X in place, so temporary names the created file, which sits beside
    // the target and lets rename stay within one filesystem.
    std::string temporary = file.string() + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return unexpected(fileFailure(failure, file, errno));
    }
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return unexpected(fileFailure(failure, file, error));
    };
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        return abandon(errno);
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        // A short write only advances rest: 10 bytes written of 25 leaves 15 for the next pass.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes would loop forever, so it is reported as EIO.
        if (written <= 0) {
            return abandon(written < 0 ? errno : EIO);
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    // The data must reach disk before the rename, or a crash could leave the new name on an empty
    // or partial file.
    if (::fsync(fd) != 0) {
        return abandon(errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return unexpected(fileFailure(failure, file, error));
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return unexpected(fileFailure(failure, file, error));
    }
    // The file is already replaced here; this failure only reports that the rename may not be
    // durable yet.
    if (!syncFolder(folder)) {
        return unexpected(fileFailure("Could not flush the folder of " + std::string(what), folder, errno));
    }
    return {};
}

}  // namespace orvanta::platform
