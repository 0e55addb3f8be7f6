#include "platform/RunningCopies.h"

#include "platform/AtomicFile.h"
#include "platform/UserRuntimeFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <system_error>
#include <utility>

namespace orvanta::platform {

namespace fs = std::filesystem;

namespace {

flock wholeFileWriteLock() {
    flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

std::optional<pid_t> pidNamed(const std::string& name) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc{} || end != name.data() + name.size() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

// The endpoint a copy's file records: its one line, when whole and not empty.
// One byte past the limit is read, so a longer file is seen as no record
// rather than cut at the limit.
std::optional<std::string> readRecord(int fd) {
    std::string text(RunningCopies::maxRecordBytes + 1, '\0');
    const ssize_t read = ::pread(fd, text.data(), text.size(), 0);
    if (read <= 0 || static_cast<std::size_t>(read) > RunningCopies::maxRecordBytes) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(read));
    if (text.size() < 2 || text.find('\n') != text.size() - 1) {
        return std::nullopt;
    }
    text.pop_back();
    return text;
}

// Adds the copies that hold their lock in `folder`, never this process, and
// clears away the files of copies that are gone.
void collectLockHolders(const fs::path& folder, std::vector<RunningCopy>& copies) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const auto named = pidNamed(entry.path().filename().string());
        // Never open our own file: closing any descriptor of it would drop
        // this process's lock.
        if (!named || *named == ::getpid()) {
            continue;
        }
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        flock probe = wholeFileWriteLock();
        if (::fcntl(fd, F_GETLK, &probe) == 0) {
            if (probe.l_type == F_UNLCK) {
                ::unlink(entry.path().c_str());  // its copy is gone
            } else {
                copies.push_back({probe.l_pid, readRecord(fd)});
            }
        }
        ::close(fd);
    }
}

}  // namespace

Expected<fs::path, std::string> RunningCopies::folderFor(const std::string& bundleIdentifier,
                                                        std::string_view fallbackName) {
    auto runtime = userRuntimeFolder(fallbackName);
    if (!runtime) {
        return unexpected(std::move(runtime).error());
    }
    return *runtime / (bundleIdentifier + ".running");
}

Expected<RunningCopies, std::string> RunningCopies::announce(fs::path folder, std::vector<fs::path> earlierFolders) {
    if (auto made = makePrivateFolder(folder, "the folder of running copies"); !made) {
        return unexpected(made.error());
    }
    const std::string pid = std::to_string(::getpid());
    // Locked under a hidden name first and then renamed into place, so that
    // no other copy ever sees the file unlocked and clears it away.
    const fs::path staging = folder / ("." + pid);
    const fs::path file = folder / pid;
    const int fd = ::open(staging.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return unexpected(fileFailure("Could not create the running-copy file", staging, errno));
    }
    flock lock = wholeFileWriteLock();
    if (::fcntl(fd, F_SETLK, &lock) != 0 || ::rename(staging.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(staging.c_str());
        return unexpected(fileFailure("Could not lock the running-copy file", file, error));
    }
    return RunningCopies(std::move(folder), std::move(earlierFolders), file, fd);
}

RunningCopies::RunningCopies(fs::path folder, std::vector<fs::path> earlierFolders, fs::path file, int fd)
    : folder_(std::move(folder)),
      earlierFolders_(std::move(earlierFolders)),
      file_(std::move(file)),
      fd_(fd),
      heldAtExit_(file_) {}

RunningCopies::RunningCopies(RunningCopies&& other) noexcept
    : folder_(std::move(other.folder_)),
      earlierFolders_(std::move(other.earlierFolders_)),
      file_(std::move(other.file_)),
      fd_(std::exchange(other.fd_, -1)),
      heldAtExit_(std::move(other.heldAtExit_)) {}

RunningCopies::~RunningCopies() {
    if (fd_ >= 0) {
        ::unlink(file_.c_str());
        ::close(fd_);
    }
}

std::vector<RunningCopy> RunningCopies::others() const {
    std::vector<RunningCopy> copies;
    collectLockHolders(folder_, copies);
    for (const auto& earlier : earlierFolders_) {
        if (earlier != folder_) {
            collectLockHolders(earlier, copies);
        }
    }
    // Stable, so that a copy seen in both folders keeps its record from
    // this version's folder, which is read first. Iterators, not ranges: the
    // subrange of std::ranges::unique does not compile with the fuzz build's
    // clang 14 over libstdc++ 12.
    std::stable_sort(copies.begin(), copies.end(),
                     [](const RunningCopy& a, const RunningCopy& b) { return a.pid < b.pid; });
    const auto repeated = std::unique(copies.begin(), copies.end(),
                                      [](const RunningCopy& a, const RunningCopy& b) { return a.pid == b.pid; });
    copies.erase(repeated, copies.end());
    return copies;
}

Expected<void, std::string> RunningCopies::recordEndpoint(const std::optional<std::string>& url) {
    if (url && url->find('\n') != std::string::npos) {
        return unexpected(std::string("An endpoint URL with a line feed cannot be recorded."));
    }
    if (url && url->size() + 1 > maxRecordBytes) {
        // Appended piece by piece: see OrvantaMCPHost/Tools/ReportJSON.cpp on g++ 12's -Wrestrict.
        std::string refusal = "An endpoint URL of more than ";
        refusal += std::to_string(maxRecordBytes - 1);
        refusal += " bytes cannot be recorded.";
        return unexpected(std::move(refusal));
    }
    if (::ftruncate(fd_, 0) != 0) {
        return unexpected(fileFailure("Could not clear the running-copy record", file_, errno));
    }
    if (!url) {
        return {};
    }
    const std::string line = *url + '\n';
    const ssize_t written = ::pwrite(fd_, line.data(), line.size(), 0);
    if (written != static_cast<ssize_t>(line.size())) {
        return unexpected(fileFailure("Could not write the running-copy record", file_, written < 0 ? errno : EIO));
    }
    return {};
}

}  // namespace orvanta::platform
