/*
 * Opens the tray menu on a primary click and closes it on the next one, unless that click falls
 * within the double-click interval of the opening one. primaryClick records when the menu opened,
 * the area that was clicked and where the menu went. hidden(), connected to the menu's aboutToHide
 * for the toggle's whole life, reads that saved state to open the menu again when the press that
 * hid it was the second half of a double click.
 */
#include "app/Qt/Tray/TrayMenuToggle.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>

namespace orvanta {

TrayMenuToggle::TrayMenuToggle(QMenu& menu)
    : menu_(menu), hiding_(QObject::connect(&menu_, &QMenu::aboutToHide, [this] { hidden(); })) {}

TrayMenuToggle::~TrayMenuToggle() {
    QObject::disconnect(hiding_);
}

bool TrayMenuToggle::withinDoubleClick() const {
    return opened_.isValid() && opened_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void TrayMenuToggle::primaryClick(const QRect& icon) {
    if (menu_.isVisible()) {
        if (!withinDoubleClick()) {
            menu_.close();
        }
        return;
    }
    const QPoint pointer = QCursor::pos();
    if (icon.isEmpty()) {
        const int slack = QGuiApplication::styleHints()->startDragDistance();
        // With no icon rectangle, the click area is a square centred on the pointer: a drag
        // distance of 10 gives a 20 by 20 area, so a slightly shaky second press still counts.
        clickedAt_ = QRect(pointer, QSize()).adjusted(-slack, -slack, slack, slack);
        openedAt_ = pointer;
    } else {
        const QScreen* screen = QGuiApplication::screenAt(icon.center());
        clickedAt_ = icon;
        openedAt_ = menuPosition(icon, menu_.sizeHint(), screen != nullptr ? screen->availableGeometry() : QRect());
    }
    opened_.start();
    menu_.popup(openedAt_);
}

// The second press of a double click on the icon: the menu closes as it
// would for any press outside it, and opens again once it has closed.
void TrayMenuToggle::hidden() {
    const bool secondPress = withinDoubleClick() && (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0 &&
                             clickedAt_.contains(QCursor::pos());
    if (secondPress) {
        // The new popup waits for the event loop so that it comes after the menu has finished
        // hiding; the visibility check skips it if the menu was opened again in the meantime.
        QTimer::singleShot(0, &menu_, [this] {
            if (!menu_.isVisible()) {
                menu_.popup(openedAt_);
            }
        });
    }
}

QPoint TrayMenuToggle::menuPosition(const QRect& icon, const QSize& menuSize, const QRect& screen) {
    const bool above = !screen.isEmpty() && icon.center().y() > screen.center().y();
    // Example: on a 1920 by 1080 screen, a 24 by 24 icon at (1900, 1056) and a 200 by 100 menu
    // give (1900, 956) above the icon, and the clamp moves x to 1920 - 200 = 1720.
    QPoint at(icon.left(), above ? icon.top() - menuSize.height() : icon.bottom() + 1);
    if (!screen.isEmpty()) {
        at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - menuSize.width())));
        at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - menuSize.height())));
    }
    return at;
}

}  // namespace orvanta
