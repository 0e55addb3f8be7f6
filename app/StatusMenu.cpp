/*
 * Builds the tray item as plain data from the status model: title, connection row, status text, an
 * endpoint copy button when there is an endpoint, and quit. The icon and the description are
 * picked from the same connection count as the rows.
 */
#include "app/StatusMenu.h"

#include "app/MCPServerStatusModel.h"
#include "app/StatusIcons.h"
#include "platform/BuildInfo.h"

namespace orvanta {

StatusMenuRow StatusMenuRow::text(std::string title) {
    return {Kind::text, std::move(title), Action::none, {}, {}};
}

StatusMenuRow StatusMenuRow::separator() {
    return {Kind::separator, {}, Action::none, {}, {}};
}

StatusMenuRow StatusMenuRow::button(std::string title, Action action, std::string shortcut, std::string payload) {
    return {Kind::button, std::move(title), action, std::move(shortcut), std::move(payload)};
}

std::string menuTitle(std::string_view versionText) {
    return std::string(platform::build::applicationName) + " " + std::string(versionText);
}

std::string quitTitle() {
    return std::string("Quit ") + platform::build::applicationName;
}

namespace {

bool isConnected(const MCPServerStatusModel& model) {
    // One or more active connections counts as connected; zero is idle.
    return model.activeConnections() >= 1;
}

}  // namespace

std::string connectionText(const MCPServerStatusModel& model) {
    // For example, 2 connections give "Connected (2)" and 0 gives "Idle".
    return isConnected(model) ? "Connected (" + std::to_string(model.activeConnections()) + ")" : "Idle";
}

std::string statusDescription(const MCPServerStatusModel& model) {
    std::string description = platform::build::applicationName;
    description += ": ";
    description += connectionText(model);
    return description;
}

StatusMenu statusMenu(const MCPServerStatusModel& model, std::string_view versionText) {
    const bool connected = isConnected(model);
    // The status text row sits between separators, so it is set apart from both the connection row
    // and the quit command.
    std::vector<StatusMenuRow> rows = {
        StatusMenuRow::text(menuTitle(versionText)),
        StatusMenuRow::separator(),
        StatusMenuRow::text(connectionText(model)),
        StatusMenuRow::separator(),
        StatusMenuRow::text(model.statusText()),
    };
    // The copy button is added only while the model has an endpoint, and its payload is that
    // endpoint; when the bind failed, the status row shows the failure and no button follows it.
    if (model.endpoint()) {
        // The URL the status row shows.
        rows.push_back(StatusMenuRow::button("Copy Endpoint URL", StatusMenuRow::Action::copyEndpoint, {},
                                             *model.endpoint()));
    }
    rows.push_back(StatusMenuRow::separator());
    rows.push_back(
        StatusMenuRow::button(quitTitle(), StatusMenuRow::Action::quit, std::string(quitShortcut)));
    // A connected model shows the active bolt, any other the inactive one; the description is the
    // application's name followed by the connection row.
    return StatusMenu{connected ? activeIconName() : inactiveIconName(), std::move(rows), statusDescription(model)};
}

}  // namespace orvanta
