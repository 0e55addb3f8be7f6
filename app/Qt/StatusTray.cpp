/*
 * Shows the status model as a tray icon with a context menu. The constructor builds the menu once
 * and then subscribes to the model, so every model change reruns rebuild(). rebuild() swaps the
 * icon only when its name changes, and clears and refills the menu only when the rows change.
 * Buttons either copy their payload to the clipboard or call the quit callback. The destructor
 * unsubscribes from the model before the icon is hidden.
 */
#include "app/Qt/StatusTray.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QShortcut>

#include "app/Qt/TrayIcon.h"

namespace orvanta {

QIcon StatusTray::icon(const std::string& name) {
    return trayIcon(name);
}

StatusTray::StatusTray(MCPServerStatusModel& model, std::string versionText, std::function<void()> quit)
    : model_(model),
      versionText_(std::move(versionText)),
      quit_(std::move(quit)),
      menu_(std::make_unique<QMenu>()),
      icon_(std::make_unique<QSystemTrayIcon>()) {
    icon_->setToolTip(QStringLiteral("OrvantaMCPServer"));
    icon_->setContextMenu(menu_.get());
    // Qt matches an action's shortcut only where the menu is attached (a
    // menu bar, a parent menu); a tray menu has no such place, so the quit
    // key is a shortcut of the open menu window itself.
    auto* quitKey = new QShortcut(QKeySequence(QString::fromUtf8(quitShortcut.data(), quitShortcut.size())), menu_.get());
    QObject::connect(quitKey, &QShortcut::activated, [this] {
        menu_->close();
        quit_();
    });
    // The first layout is built before the observer is added, so the menu is filled even if the
    // model never changes.
    rebuild();
    observer_ = model_.addObserver([this](MCPServerStatusModel::Property) { rebuild(); });
}

StatusTray::~StatusTray() {
    model_.removeObserver(observer_);
    icon_->hide();
}

void StatusTray::show() {
    icon_->show();
}

void StatusTray::copyToClipboard(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
}

void StatusTray::rebuild() {
    const StatusMenu layout = statusMenu(model_, versionText_);
    // layout_ starts default-made, so the first rebuild sets the icon whenever the layout names
    // one.
    if (layout.iconName != layout_.iconName) {
        icon_->setIcon(icon(layout.iconName));
    }
    // Equal rows keep the existing actions, so a change that only touches the icon does not tear
    // down an open menu.
    if (layout.rows == layout_.rows) {
        layout_ = layout;
        return;
    }
    layout_ = layout;
    menu_->clear();
    for (const StatusMenuRow& row : layout_.rows) {
        switch (row.kind) {
        case StatusMenuRow::Kind::separator: menu_->addSeparator(); break;
        case StatusMenuRow::Kind::text: menu_->addAction(QString::fromStdString(row.title))->setEnabled(false); break;
        case StatusMenuRow::Kind::button: {
            QAction* action = menu_->addAction(QString::fromStdString(row.title));
            if (!row.shortcut.empty()) {
                action->setShortcut(QKeySequence(QString::fromStdString(row.shortcut)));
                action->setShortcutVisibleInContextMenu(true);
            }
            if (row.action == StatusMenuRow::Action::copyEndpoint) {
                // The payload is copied into the lambda, so the action does not depend on layout_
                // after it is replaced.
                QObject::connect(action, &QAction::triggered, [payload = row.payload] { copyToClipboard(payload); });
            } else if (row.action == StatusMenuRow::Action::quit) {
                QObject::connect(action, &QAction::triggered, [this] { quit_(); });
            }
            break;
        }
        }
    }
}

}  // namespace orvanta
