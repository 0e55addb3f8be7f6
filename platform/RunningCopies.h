#pragma once
// The other running copies of this application. Each copy holds a write
// lock (fcntl) on a file of its own, named after its pid, in a folder of the
// runtime folder; a copy finds the others by testing their locks, which name
// the holder's pid. A copy that dies loses its lock with it, so a crashed
// copy is never counted, and its file is cleared away by the next look; a
// copy that ends by exit() removes its file on the way (ExitCleanup.h).
//
// A copy's file holds its record: the URL of its endpoint followed by a line
// feed while the endpoint listens, nothing otherwise. The file is emptied and
// the line written whole from its start, so a reader sees a whole line, no
// line, or the start of one without its line feed, which it does not take.

#include "platform/ExitCleanup.h"
#include "platform/Expected.h"

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::platform {

// Another running copy as its file tells of it.
struct RunningCopy {
    pid_t pid = 0;
    // Its endpoint's URL; absent while it records none (its endpoint does not
    // listen, or it is a version that recorded nothing).
    std::optional<std::string> endpoint;

    friend bool operator==(const RunningCopy&, const RunningCopy&) = default;
};

class RunningCopies {
public:
    // The folder of an application's lock files under the runtime folder
    // (UserRuntimeFolder.h, with `fallbackName` naming its /tmp fallback).
    [[nodiscard]] static Expected<std::filesystem::path, std::string> folderFor(const std::string& bundleIdentifier,
                                                                                std::string_view fallbackName);

    // Marks this process as running: the lock is held until the object is
    // destroyed or the process ends. Copies are also looked for, never
    // announced, in `earlierFolders`: where an earlier version of the
    // application kept its locks, so that an upgrade still meets it.
    [[nodiscard]] static Expected<RunningCopies, std::string> announce(
        std::filesystem::path folder, std::vector<std::filesystem::path> earlierFolders = {});

    RunningCopies(RunningCopies&& other) noexcept;
    RunningCopies& operator=(RunningCopies&&) = delete;
    RunningCopies(const RunningCopies&) = delete;
    ~RunningCopies();

    // The other copies that hold their lock now, in ascending order of pid.
    // Never this process.
    [[nodiscard]] std::vector<RunningCopy> others() const;

    // The most bytes a record holds, its line feed included: far more than
    // an endpoint's URL needs, and all a copy reads of a file another wrote.
    static constexpr std::size_t maxRecordBytes = 512;

    // Replaces this copy's record: the endpoint's URL, or none. A URL with a
    // line feed, or too long for the record, is refused and the record kept.
    [[nodiscard]] Expected<void, std::string> recordEndpoint(const std::optional<std::string>& url);

private:
    RunningCopies(std::filesystem::path folder, std::vector<std::filesystem::path> earlierFolders,
                  std::filesystem::path file, int fd);

    std::filesystem::path folder_;
    std::vector<std::filesystem::path> earlierFolders_;
    std::filesystem::path file_;
    int fd_ = -1;
    FileHeldAtExit heldAtExit_;
};

}  // namespace orvanta::platform
