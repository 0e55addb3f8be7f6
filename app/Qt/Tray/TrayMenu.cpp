#include "app/Qt/Tray/TrayMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QShortcut>

#include "OrvantaDesign/ColorContrast.h"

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

// Clears the clipboard, then puts the text on it as plain text.
void copyToClipboard(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
}

// A row's text as Qt's menu shows it verbatim: Qt takes a single "&" for the
// mark of an access key and shows "&&" as "&".
QString shownVerbatim(const std::string& title) {
    return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

QPalette TrayMenu::withLegibleInformationRows(QPalette palette) {
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, legibleOn(window, palette.color(QPalette::Active, role)));
    }
    return palette;
}

TrayMenu::TrayMenu(MCPServerStatusModel& model, std::string versionText, std::function<void()> quit,
                   std::function<void()> changed)
    : model_(model),
      versionText_(std::move(versionText)),
      quit_(std::move(quit)),
      changed_(std::move(changed)),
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
    show(statusMenu(model_, versionText_));
    observer_ = model_.addObserver([this](MCPServerStatusModel::Property) {
        show(statusMenu(model_, versionText_));
        if (changed_) {
            changed_();
        }
    });
}

TrayMenu::~TrayMenu() {
    model_.removeObserver(observer_);
}

void TrayMenu::act(StatusMenuRow::Action action) {
    if (action == StatusMenuRow::Action::copyEndpoint) {
        copyShownEndpoint();
    } else if (action == StatusMenuRow::Action::quit) {
        quit_();
    }
}

void TrayMenu::primaryClick(const QRect& icon) {
    toggle_.primaryClick(icon);
}

void TrayMenu::addSlot(StatusMenuRow::Kind kind, StatusMenuRow::Action action) {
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
void TrayMenu::addQuitKey(QAction& item) {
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
void TrayMenu::show(StatusMenu layout) {
    auto row = layout.rows.begin();
    for (const Slot& slot : slots_) {
        const bool shown = row != layout.rows.end() && row->kind == slot.kind && row->action == slot.action;
        if (shown) {
            slot.item->setText(shownVerbatim(row->title));
            ++row;
        }
        slot.item->setVisible(shown);
    }
    layout_ = std::move(layout);
}

// The menu's palette is set whole (to make its information rows legible),
// so it no longer inherits the application's: it is set again from each new
// application palette.
void TrayMenu::followApplicationPalette() {
    menu_->setPalette(withLegibleInformationRows(QApplication::palette(menu_.get())));
    if (!paletteWatch_) {
        paletteWatch_ = std::make_unique<ApplicationPaletteWatch>(*menu_, [this] { followApplicationPalette(); });
    }
}

// What the menu shows now, never a value kept from when the action was made.
void TrayMenu::copyShownEndpoint() {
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
