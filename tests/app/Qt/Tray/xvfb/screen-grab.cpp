// orvanta-screen-grab FILE: saves the whole X screen of $DISPLAY as a PNG,
// for the tray test's screenshots.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvanta-screen-grab FILE\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "orvanta-screen-grab: could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
