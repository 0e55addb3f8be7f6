#pragma once
// One QApplication for the whole test program, on the offscreen platform:
// each suite that draws or makes widgets asks for it before its first test.

#include <QApplication>
#include <QCoreApplication>

namespace orvanta {

inline void startOffscreenApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "app_tray_tests";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

}  // namespace orvanta
