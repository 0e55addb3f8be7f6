// orvanta-status-icon-theme: writes the icon theme the tray's status-notifier
// item names its bolts from, drawn by the tray's own code. Run at build time;
// it is not installed.
//
//   orvanta-status-icon-theme FOLDER
//
// writes FOLDER/hicolor/index.theme and FOLDER/hicolor/scalable/status/*.svg.

#include <QString>

#include <cstdio>

#include "app/Qt/Tray/TrayIconTheme.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvanta-status-icon-theme FOLDER\n");
        return 2;
    }
    if (!orvanta::writeStatusIconTheme(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "orvanta-status-icon-theme: could not write the theme into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
