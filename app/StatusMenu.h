#pragma once
// The tray item as data: the icon and the menu rows, a pure function of the
// status model and the version text, so the layout is tested without a
// window system and the tray only draws it.

#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

class MCPServerStatusModel;

struct StatusMenuRow {
    enum class Kind { text, separator, button };
    enum class Action { none, copyEndpoint, quit };

    Kind kind = Kind::text;
    std::string title;
    Action action = Action::none;
    std::string shortcut;  // a portable key sequence, e.g. "Ctrl+Q"
    std::string payload;   // what the action uses: the endpoint URL to copy

    [[nodiscard]] static StatusMenuRow text(std::string title);
    [[nodiscard]] static StatusMenuRow separator();
    [[nodiscard]] static StatusMenuRow button(std::string title, Action action, std::string shortcut = {},
                                              std::string payload = {});

    friend bool operator==(const StatusMenuRow&, const StatusMenuRow&) = default;
};

// The menu's first row: the application's name and `versionText`.
[[nodiscard]] std::string menuTitle(std::string_view versionText);

// The quit command's title.
[[nodiscard]] std::string quitTitle();

// The key of the quit command, in Qt's portable key-sequence text.
inline constexpr std::string_view quitShortcut = "Ctrl+Q";

struct StatusMenu {
    std::string iconName;  // the bolt symbol the tray shows
    std::vector<StatusMenuRow> rows;
    // What the icon says to a screen reader and in its tooltip
    // (statusDescription).
    std::string description;

    friend bool operator==(const StatusMenu&, const StatusMenu&) = default;
};

[[nodiscard]] StatusMenu statusMenu(const MCPServerStatusModel& model, std::string_view versionText);

// The menu's connection row: "Idle", or "Connected (n)" while the companion
// is connected.
[[nodiscard]] std::string connectionText(const MCPServerStatusModel& model);

// What the tray item says of itself to a screen reader and in its tooltip:
// the application's name and the connection row, such as
// "OrvantaMCPServer: Connected (2)".
[[nodiscard]] std::string statusDescription(const MCPServerStatusModel& model);

}  // namespace orvanta
