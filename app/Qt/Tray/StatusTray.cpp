#include "app/Qt/Tray/StatusTray.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QShortcut>

#include "OrvantaDesign/ColorContrast.h"
#include "app/DesktopSession.h"
#include "app/Qt/Tray/TrayIcon.h"
#include "platform/BuildInfo.h"

namespace orvanta {

namespace {

// What WCAG 2 asks of body text.
constexpr double legibleContrast = 4.5;

QColor legibleOn(const QColor& background, const QColor& preferred) {
    if (design::contrastRatio(preferred, background) >= legibleContrast) {
        return preferred;
    }
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return design::contrastRatio(black, background) >= design::contrastRatio(white, background) ? black : white;
}

// Runs `onChange` when the application's palette changes (a desktop that
// switches between light and dark reports it so), before the watched
// widget itself takes the new palette.
class ApplicationPaletteWatch final : public QObject {
public:
    ApplicationPaletteWatch(QWidget& widget, std::function<void()> onChange) : onChange_(std::move(onChange)) {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange) {
            onChange_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onChange_;
};

}  // namespace

QIcon StatusTray::icon(const std::string& name) {
    return trayIcon(name);
}

QPalette StatusTray::withLegibleInformationRows(QPalette palette) {
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, legibleOn(window, palette.color(QPalette::Active, role)));
    }
    return palette;
}

StatusTray::StatusTray(MCPServerStatusModel& model, std::string versionText, std::function<void()> quit,
                       std::function<void(bool taken)> notifierAnswered)
    : model_(model),
      versionText_(std::move(versionText)),
      quit_(std::move(quit)),
      notifierAnswered_(std::move(notifierAnswered)),
      menu_(std::make_unique<QMenu>()),
      toggle_(*menu_) {
    followApplicationPalette();
    using Kind = StatusMenuRow::Kind;
    using Action = StatusMenuRow::Action;
    for (const Kind kind : {Kind::text, Kind::separator, Kind::text, Kind::separator, Kind::text}) {
        addSlot(kind);
    }
    addSlot(Kind::button, Action::copyEndpoint);
    addSlot(Kind::separator);
    addSlot(Kind::button, Action::quit);
    update();
    observer_ = model_.addObserver([this](MCPServerStatusModel::Property) { update(); });
}

StatusTray::~StatusTray() {
    model_.removeObserver(observer_);
    setRoad(TrayRoad::none);
}

void StatusTray::setRoad(TrayRoad road) {
    if (road == road_) {
        return;
    }
    road_ = road;
    // The old road is left before the new one is taken, so that no panel
    // ever shows the item twice.
    notifierItem_.reset();
    if (icon_) {
        icon_->hide();
        icon_.reset();
    }
    if (road == TrayRoad::xembed) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        icon_->setToolTip(QString::fromUtf8(platform::build::applicationName));
        icon_->setContextMenu(menu_.get());
        icon_->setIcon(icon(layout_.iconName));
        QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) {
                toggle_.primaryClick(icon_->geometry());
            }
        });
        icon_->show();
    } else if (road == TrayRoad::statusNotifier) {
        // In a Wayland session an application cannot place a menu by the
        // tray, so a menu of our own would be drawn misplaced: a host that
        // asks for one gets none.
        std::function<void()> openOwnMenu;
        if (!waylandSession()) {
            openOwnMenu = [this] { openMenuAtPointer(); };
        }
        notifierItem_ = std::make_unique<StatusNotifierItem>(
            QDBusConnection::sessionBus(),
            StatusNotifierItem::Commands{.act = [this](StatusMenuRow::Action action) { act(action); },
                                         .openOwnMenu = std::move(openOwnMenu),
                                         .answered = notifierAnswered_});
        notifierItem_->setMenu(layout_);
    }
}

void StatusTray::offerAgain() {
    if (notifierItem_) {
        notifierItem_->registerWithWatcher();
    }
}

void StatusTray::act(StatusMenuRow::Action action) {
    if (action == StatusMenuRow::Action::copyEndpoint) {
        copyShownEndpoint();
    } else if (action == StatusMenuRow::Action::quit) {
        quit_();
    }
}

// The host does not say where its icon is (Activate's x and y are not
// screen coordinates on every host): the menu opens at the pointer.
void StatusTray::openMenuAtPointer() {
    toggle_.primaryClick(QRect());
}

void StatusTray::copyToClipboard(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
}

void StatusTray::addSlot(StatusMenuRow::Kind kind, StatusMenuRow::Action action) {
    QAction* item = kind == StatusMenuRow::Kind::separator ? menu_->addSeparator() : menu_->addAction(QString());
    item->setEnabled(kind == StatusMenuRow::Kind::button);
    if (action == StatusMenuRow::Action::quit) {
        addQuitKey(*item);
    }
    if (action != StatusMenuRow::Action::none) {
        QObject::connect(item, &QAction::triggered, [this, action] { act(action); });
    }
    slots_.push_back(Slot{kind, action, item});
}

// The key is shown beside the command, but Qt matches an action's shortcut
// only where the menu is attached (a menu bar, a parent menu); a tray menu
// has no such place, so the key is also a shortcut of the open menu window
// itself.
void StatusTray::addQuitKey(QAction& item) {
    const QKeySequence key(QString::fromUtf8(quitShortcut.data(), static_cast<qsizetype>(quitShortcut.size())));
    item.setShortcut(key);
    item.setShortcutVisibleInContextMenu(true);
    auto* menuKey = new QShortcut(key, menu_.get());
    QObject::connect(menuKey, &QShortcut::activated, [this] {
        menu_->close();
        quit_();
    });
}

// The rows of the layout fill the slots in order; a slot that no row takes
// (the copy command while nothing listens) is hidden.
void StatusTray::update() {
    StatusMenu layout = statusMenu(model_, versionText_);
    auto row = layout.rows.begin();
    for (const Slot& slot : slots_) {
        const bool shown = row != layout.rows.end() && row->kind == slot.kind && row->action == slot.action;
        if (shown) {
            slot.item->setText(QString::fromStdString(row->title));
            ++row;
        }
        slot.item->setVisible(shown);
    }
    if (icon_ && layout.iconName != layout_.iconName) {
        icon_->setIcon(icon(layout.iconName));
    }
    if (notifierItem_) {
        notifierItem_->setMenu(layout);
    }
    layout_ = std::move(layout);
}

// The menu's palette is set whole (to make its information rows legible),
// so it no longer inherits the application's: it is set again from each new
// application palette.
void StatusTray::followApplicationPalette() {
    menu_->setPalette(withLegibleInformationRows(QApplication::palette(menu_.get())));
    if (!paletteWatch_) {
        paletteWatch_ = std::make_unique<ApplicationPaletteWatch>(*menu_, [this] { followApplicationPalette(); });
    }
}

// What the menu shows now, never a value kept from when the action was made.
void StatusTray::copyShownEndpoint() {
    for (const StatusMenuRow& row : layout_.rows) {
        if (row.action != StatusMenuRow::Action::copyEndpoint) {
            continue;
        }
        // In a Wayland session only a panel's menu can ask for the copy, and
        // that click gives us no input serial for Qt's clipboard.
        if (!waylandClipboardLooked_) {
            waylandClipboardLooked_ = true;
            waylandClipboard_ = WaylandClipboard::connect();
        }
        if (waylandClipboard_) {
            waylandClipboard_->setText(QByteArray::fromStdString(row.payload));
        } else {
            copyToClipboard(row.payload);
        }
    }
}

}  // namespace orvanta
