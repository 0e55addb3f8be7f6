#pragma once
// The tray item: the bolt icon and the menu that StatusMenu lays out,
// rebuilt whenever the status model changes. Main thread only.

#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <string>

#include "app/MCPServerStatusModel.h"
#include "app/StatusMenu.h"

namespace orvanta {

class StatusTray {
public:
    // `quit` runs the application's quit road.
    StatusTray(MCPServerStatusModel& model, std::string versionText, std::function<void()> quit);
    ~StatusTray();
    StatusTray(const StatusTray&) = delete;
    StatusTray& operator=(const StatusTray&) = delete;

    void show();
    [[nodiscard]] QMenu& menu() { return *menu_; }
    [[nodiscard]] const StatusMenu& layout() const { return layout_; }

    // The tray's drawing of a symbol.
    [[nodiscard]] static QIcon icon(const std::string& name);

    // Clears the clipboard, then puts the text on it as plain text.
    static void copyToClipboard(const std::string& text);

private:
    void rebuild();

    MCPServerStatusModel& model_;
    std::string versionText_;
    std::function<void()> quit_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    StatusMenu layout_;
    int observer_ = -1;
};

}  // namespace orvanta
