#include "platform/ExitCleanup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "platform/Log.h"

namespace orvanta::platform {

namespace {

struct HeldFile {
    std::filesystem::path path;
    dev_t device;
    ino_t inode;
};

// Made once and never destroyed: the exit handler may run after every other
// static object of the process has gone. Its lock is held only for a table
// change; files are held and released a few times per process.
struct HeldFiles {
    std::mutex mutex;
    std::map<int, HeldFile> files;
    int nextToken = 0;
    std::string subsystem = "orvanta";
    std::string category = "ExitCleanup";
    std::function<std::string()> why;
};

void releaseAtExit();

// Another process may have put a file of its own at the path since.
void removeIfStillMade(const HeldFile& file) {
    struct stat current {};
    if (::lstat(file.path.c_str(), &current) == 0 && current.st_dev == file.device && current.st_ino == file.inode) {
        ::unlink(file.path.c_str());
    }
}

HeldFiles& heldFiles() {
    static HeldFiles* const instance = [] {
        auto* made = new HeldFiles;
        std::atexit(releaseAtExit);
        return made;
    }();
    return *instance;
}

// Not through Logger: the log's own static objects may be gone by now.
void writeErrorLine(const HeldFiles& held) {
    const std::string why = held.why ? held.why() : "The process is ending before it could release its files.";
    std::string line = formatLogLine(LogRecord{LogLevel::error, held.subsystem, held.category, why},
                                     std::chrono::system_clock::now());
    line += '\n';
    const char* rest = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, rest, left);
        if (written <= 0) {
            return;
        }
        rest += written;
        left -= static_cast<std::size_t>(written);
    }
}

void releaseAtExit() {
    HeldFiles& held = heldFiles();
    const std::lock_guard lock(held.mutex);
    if (held.files.empty()) {
        return;  // the ordinary road: every owner has released its file
    }
    writeErrorLine(held);
    for (const auto& [token, file] : held.files) {
        removeIfStillMade(file);
    }
    held.files.clear();
}

int hold(HeldFile file) {
    HeldFiles& held = heldFiles();
    const std::lock_guard lock(held.mutex);
    const int token = held.nextToken++;
    held.files.emplace(token, std::move(file));
    return token;
}

}  // namespace

FileHeldAtExit::FileHeldAtExit(const std::filesystem::path& path) {
    struct stat made {};
    if (::lstat(path.c_str(), &made) == 0) {
        token_ = hold(HeldFile{path, made.st_dev, made.st_ino});
    }
}

FileHeldAtExit::FileHeldAtExit(const std::filesystem::path& path, dev_t device, ino_t inode)
    : token_(hold(HeldFile{path, device, inode})) {}

FileHeldAtExit::FileHeldAtExit(FileHeldAtExit&& other) noexcept : token_(std::exchange(other.token_, -1)) {}

FileHeldAtExit& FileHeldAtExit::operator=(FileHeldAtExit&& other) noexcept {
    if (this != &other) {
        release();
        token_ = std::exchange(other.token_, -1);
    }
    return *this;
}

FileHeldAtExit::~FileHeldAtExit() {
    release();
}

void FileHeldAtExit::release() {
    if (token_ < 0) {
        return;
    }
    HeldFiles& held = heldFiles();
    const std::lock_guard lock(held.mutex);
    held.files.erase(std::exchange(token_, -1));
}

void FileHeldAtExit::remove() {
    if (token_ < 0) {
        return;
    }
    HeldFiles& held = heldFiles();
    const std::lock_guard lock(held.mutex);
    const auto file = held.files.find(std::exchange(token_, -1));
    if (file != held.files.end()) {  // gone when the exit handler has already run
        removeIfStillMade(file->second);
        held.files.erase(file);
    }
}

void explainExitWith(std::string subsystem, std::string category, std::function<std::string()> why) {
    HeldFiles& held = heldFiles();
    const std::lock_guard lock(held.mutex);
    held.subsystem = std::move(subsystem);
    held.category = std::move(category);
    held.why = std::move(why);
}

}  // namespace orvanta::platform
