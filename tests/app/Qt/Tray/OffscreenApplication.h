#pragma once
// One QApplication for the whole test program, on the offscreen platform:
// each suite that draws or makes widgets asks for it before its first test.
// Renders for a person to look at land in renders/ of the folder the test
// runs in.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QString>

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

inline QString rendersPath(const QString& fileName) {
    QDir().mkpath(QStringLiteral("renders"));
    return QStringLiteral("renders/") + fileName;
}

}  // namespace orvanta
