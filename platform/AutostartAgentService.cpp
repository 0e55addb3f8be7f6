/*
 * Manages the login autostart entry for the running executable. status reads and classifies the
 * entry, registerAgent rewrites it atomically unless it is unreadable or switched off, and
 * unregisterAgent deletes it. entryText builds the contents with Exec and TryExec escaped by
 * execLine, execArgument and stringValue, while isSwitchedOff scans only the [Desktop Entry]
 * group.
 */
#include "platform/AutostartAgentService.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/RunningExecutable.h"
#include "platform/ASCIIText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orvanta::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view desktopEntryGroup = "[Desktop Entry]";

std::string_view trimmed(std::string_view text) { return trimmingBlanks(text, " \t\r"); }

enum class ReadOutcome { read, missing, unreadable };

// Reads the whole file in 4096-byte chunks, telling ENOENT apart from other open errors so a
// missing entry means not registered rather than unreadable.
ReadOutcome readEntry(const fs::path& file, std::string& text) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadOutcome::missing : ReadOutcome::unreadable;
    }
    text.clear();
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(fd);
            return ReadOutcome::unreadable;
        }
        if (got == 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ReadOutcome::read;
}

}  // namespace

// Escapes each character without quoting: a\b becomes a\\b.
std::string stringValue(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string execArgument(std::string_view argument) {
    // The quoting rule first, then the string-value escapes on top.
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    quoted += '"';
    return stringValue(quoted);
}

std::string execLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const auto& argument : arguments) {
        // The blank goes only between arguments, so an empty list gives an empty line.
        if (!line.empty()) {
            line += ' ';
        }
        line += execArgument(argument);
    }
    return line;
}

bool isSwitchedOff(std::string_view entryText) {
    // Tracks the current group, so keys in any other group are ignored.
    bool inEntryGroup = false;
    while (!entryText.empty()) {
        const auto end = entryText.find('\n');
        // Lines split on \n and are trimmed of blanks and \r, so CRLF files and indented keys
        // still match.
        const std::string_view line = trimmed(entryText.substr(0, end));
        entryText = end == std::string_view::npos ? std::string_view{} : entryText.substr(end + 1);
        // Any header switches groups; only an exact [Desktop Entry] after trimming enters it.
        if (line.starts_with('[')) {
            inEntryGroup = line == desktopEntryGroup;
            continue;
        }
        const auto equals = line.find('=');
        if (!inEntryGroup || equals == std::string_view::npos) {
            continue;
        }
        const auto key = trimmed(line.substr(0, equals));
        const auto value = trimmed(line.substr(equals + 1));
        // Values compare case-sensitively, so Hidden=True is not seen as off, while blanks around
        // = are trimmed away.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return true;
        }
    }
    return false;
}

AutostartAgentService AutostartAgentService::forPlistName(std::string_view plistName) {
    std::string serviceName(plistName);
    // my.agent.plist gives service my.agent and entry my.agent.desktop; a name without .plist is
    // used whole.
    if (serviceName.ends_with(".plist")) {
        serviceName.resize(serviceName.size() - std::string_view(".plist").size());
    }
    return AutostartAgentService(configurationFolder() / "autostart" / (serviceName + ".desktop"),
                                 runningExecutablePath(), serviceName);
}

AutostartAgentService::AutostartAgentService(fs::path entryFile, std::optional<fs::path> executable,
                                             std::string serviceName)
    : entryFile_(std::move(entryFile)), executable_(std::move(executable)), serviceName_(std::move(serviceName)) {}

LaunchAgentStatus AutostartAgentService::status() const {
    if (!executable_) {
        return LaunchAgentStatus::notFound;
    }
    std::string text;
    switch (readEntry(entryFile_, text)) {
    case ReadOutcome::missing: return LaunchAgentStatus::notRegistered;
    // An entry we cannot read is not ours to judge, nor to replace.
    case ReadOutcome::unreadable: return LaunchAgentStatus::requiresApproval;
    case ReadOutcome::read: break;
    }
    // A readable entry counts as enabled unless switched off; its Exec line is not compared with
    // entryText.
    return isSwitchedOff(text) ? LaunchAgentStatus::requiresApproval : LaunchAgentStatus::enabled;
}

std::string AutostartAgentService::entryText() const {
    const std::string program = executable_ ? executable_->string() : std::string();
    // env sets the variable for the program without a shell, and the program path is still quoted
    // as an Exec argument.
    const std::vector<std::string> command = {"env", std::string(launchAgentVariable) + "=" + serviceName_, program};
    return std::string(desktopEntryGroup) +
           "\n"
           "Type=Application\n"
           "Name=OrvantaMCPServer\n"
           "Comment=MCP endpoint for Orvanta's build runs\n"
           "Exec=" +
           execLine(command) +
           "\n"
           // Exec runs env, which is always there: TryExec lets the session
           // skip the entry quietly once the program is removed or moved.
           "TryExec=" +
           stringValue(program) +
           "\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

Expected<void, std::string> AutostartAgentService::registerAgent() {
    if (!executable_) {
        return unexpected(std::string("The running executable's path could not be resolved."));
    }
    std::string existing;
    // An unreadable or switched-off entry is left untouched and reported; a missing or enabled one
    // is rewritten whole.
    switch (readEntry(entryFile_, existing)) {
    case ReadOutcome::missing: break;
    case ReadOutcome::unreadable:
        return unexpected("The autostart entry " + entryFile_.string() + " could not be read; it was left as it is.");
    case ReadOutcome::read:
        if (isSwitchedOff(existing)) {
            return unexpected("The autostart entry " + entryFile_.string() +
                              " was switched off by the user; it was left switched off.");
        }
        break;
    }
    // 0644 keeps the entry readable, though a missing folder is still created owner-only.
    return writeFileAtomically(entryFile_, entryText(), 0644, "the autostart entry");
}

Expected<void, std::string> AutostartAgentService::unregisterAgent() {
    // Removing an entry that is already gone fails with ENOENT rather than succeeding.
    if (::unlink(entryFile_.c_str()) != 0) {
        return unexpected(fileFailure("Could not remove the autostart entry", entryFile_, errno));
    }
    // The flush result is ignored because the entry is already removed.
    syncFolder(folderOf(entryFile_));
    return {};
}

}  // namespace orvanta::platform
