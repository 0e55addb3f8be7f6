#pragma once
// The launch agent as an XDG autostart entry: the desktop session starts the
// application at login (not on demand, as a service manager would) with
// XPC_SERVICE_NAME set to the local service's name, so a copy started this
// way knows it runs as the agent.
//
// The entry is $XDG_CONFIG_HOME/autostart/<name>.desktop. A user who
// switches it off (Hidden=true, or X-GNOME-Autostart-enabled=false) keeps it
// off: registering over it fails and says so.

#include "platform/LaunchAgentService.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::platform {

// The variable the login entry sets, to the local service's name.
inline constexpr const char* launchAgentVariable = "XPC_SERVICE_NAME";

class AutostartAgentService final : public LaunchAgentService {
public:
    // The entry for a plist name ("<service>.plist" names
    // "<service>.desktop") in the user's autostart folder, starting the
    // running executable with XPC_SERVICE_NAME=<service>, and naming it as
    // TryExec so the session skips the entry once the executable is gone.
    [[nodiscard]] static AutostartAgentService forPlistName(std::string_view plistName);

    // `executable` absent: the application cannot be found.
    AutostartAgentService(std::filesystem::path entryFile, std::optional<std::filesystem::path> executable,
                          std::string serviceName);

    [[nodiscard]] LaunchAgentStatus status() const override;
    [[nodiscard]] Expected<void, std::string> registerAgent() override;
    [[nodiscard]] Expected<void, std::string> unregisterAgent() override;

    [[nodiscard]] const std::filesystem::path& entryFile() const { return entryFile_; }
    // The entry's whole text.
    [[nodiscard]] std::string entryText() const;

private:
    std::filesystem::path entryFile_;
    std::optional<std::filesystem::path> executable_;
    std::string serviceName_;
};

// A text as a desktop entry's string value: \ doubled, and newlines, tabs
// and returns as \n \t \r.
[[nodiscard]] std::string stringValue(std::string_view text);

// One argument of an Exec line, quoted by the desktop-entry rules and
// escaped as a string value: "…" around it, \ before " ` $ \ inside, then
// every \ doubled, newlines, tabs and returns as \n \t \r, and % as %%.
[[nodiscard]] std::string execArgument(std::string_view argument);

// The Exec value for a command and its arguments: each quoted, blank-separated.
[[nodiscard]] std::string execLine(const std::vector<std::string>& arguments);

// True when a desktop entry's text switches the entry off for the user.
[[nodiscard]] bool isSwitchedOff(std::string_view entryText);

}  // namespace orvanta::platform
