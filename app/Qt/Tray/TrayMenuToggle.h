#pragma once
// The primary click on a tray item opens its menu, as a pull-down menu opens
// from its menu-bar item, and a second click closes it again. Any kind of
// tray item can use it: QSystemTrayIcon's Trigger, a status-notifier item's
// Activate. Main thread.
//
// A double click is two clicks in quick succession, and a person who double
// clicks still wants the menu: the click that follows an opening click on the
// same spot within the double-click interval leaves the menu open. An open
// menu grabs the pointer, so that second press closes the menu before the
// tray item could hear of it: the menu is then opened again where it was.

#include <QElapsedTimer>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace orvanta {

class TrayMenuToggle {
public:
    explicit TrayMenuToggle(QMenu& menu);
    ~TrayMenuToggle();
    TrayMenuToggle(const TrayMenuToggle&) = delete;
    TrayMenuToggle& operator=(const TrayMenuToggle&) = delete;

    // A primary click on the tray icon, which lies at `icon` in global
    // coordinates; an empty rectangle when the tray host does not say where
    // it is (the menu then opens at the pointer).
    void primaryClick(const QRect& icon);

    // Where a menu of `menuSize` opens for an icon at `icon` on a screen with
    // `screen` free: below the icon, or above it when the icon sits in the
    // lower half of the screen (a panel at the bottom), its left edge at the
    // icon's. The menu is kept on the screen.
    [[nodiscard]] static QPoint menuPosition(const QRect& icon, const QSize& menuSize, const QRect& screen);

private:
    [[nodiscard]] bool withinDoubleClick() const;
    void hidden();

    QMenu& menu_;
    QMetaObject::Connection hiding_;
    QElapsedTimer opened_;  // by the last primary click that opened the menu
    QRect clickedAt_;       // where that click was: the icon, or the pointer's spot
    QPoint openedAt_;       // where the menu opened
};

}  // namespace orvanta
