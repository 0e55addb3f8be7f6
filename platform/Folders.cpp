/*
 * Finds the home and configuration folders afresh at each call, falling back step by step so that
 * each function returns some path.
 */
#include "platform/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace orvanta::platform {

namespace fs = std::filesystem;

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && fs::path(home).is_absolute()) {
        return home;
    }
    // If 16384 bytes cannot hold the entry's strings, getpwuid_r fails with ERANGE and the working
    // folder is used.
    std::string buffer(16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return fs::current_path();
}

fs::path configurationFolder() {
    if (const char* configured = std::getenv("XDG_CONFIG_HOME");
        configured != nullptr && fs::path(configured).is_absolute()) {
        return configured;
    }
    return homeFolder() / ".config";
}

}  // namespace orvanta::platform
