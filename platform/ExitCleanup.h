#pragma once
// Files this process keeps in the file system while it runs (the local
// service's socket, the running-copy lock), released even when something
// ends the process with exit() before their owners could: Qt's X11 plugin
// does so when the X server goes away. An exit handler then removes each
// file still held, only if it is still the very file made (same device and
// inode), and writes one error line saying why the process ends.
//
// The handler removes files and writes one line, nothing more: it destroys
// nothing and joins no thread, since other threads (the event loop) run on
// while exit() runs. On the ordinary road every file is released by its
// owner first and the handler does nothing.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

namespace orvanta::platform {

class FileHeldAtExit {
public:
    FileHeldAtExit() = default;
    // Holds the file at `path` as it is now (its device and inode); holds
    // nothing when there is no file there.
    explicit FileHeldAtExit(const std::filesystem::path& path);
    // The same for a file known by its device and inode.
    FileHeldAtExit(const std::filesystem::path& path, dev_t device, ino_t inode);
    FileHeldAtExit(FileHeldAtExit&& other) noexcept;
    FileHeldAtExit& operator=(FileHeldAtExit&& other) noexcept;
    FileHeldAtExit(const FileHeldAtExit&) = delete;
    FileHeldAtExit& operator=(const FileHeldAtExit&) = delete;
    // Releases the file: its owner removes it, or leaves it, itself.
    ~FileHeldAtExit();

    void release();
    // Removes the file if it is still the very file made, then releases it.
    void remove();

private:
    int token_ = -1;
};

// What the exit handler's line says, as the application knows it: `why` is
// called at exit, from the thread that called exit(). Logged as an error of
// `subsystem` and `category`.
void explainExitWith(std::string subsystem, std::string category, std::function<std::string()> why);

}  // namespace orvanta::platform
