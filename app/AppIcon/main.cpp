// orvanta-app-icon: draws the application's launcher icon, the tray's
// connected bolt, as PNG files for an icon theme. Run at build time (with
// QT_QPA_PLATFORM=offscreen); it is not installed.
//
//   orvanta-app-icon FOLDER NAME SIZE...
//
// writes FOLDER/<SIZE>x<SIZE>/apps/NAME.png for every SIZE, the layout of
// share/icons/hicolor.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/Qt/Tray/TrayIcon.h"
#include "app/StatusIcons.h"

namespace {

std::optional<int> pixelSize(const char* text) {
    bool ok = false;
    const int size = QString::fromLocal8Bit(text).toInt(&ok);
    if (!ok || size < 1 || size > 1024) {
        return std::nullopt;
    }
    return size;
}

// Painted at one device pixel per pixel, whatever the platform's scale, so
// each file's pixel size is the size its folder names.
QImage render(const QIcon& icon, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, size, size));
    painter.end();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: orvanta-app-icon FOLDER NAME SIZE...\n");
        return 2;
    }
    std::vector<int> sizes;
    for (int i = 3; i < argc; ++i) {
        const auto size = pixelSize(argv[i]);
        if (!size) {
            std::fprintf(stderr, "orvanta-app-icon: not a pixel size: %s\n", argv[i]);
            return 2;
        }
        sizes.push_back(*size);
    }
    QGuiApplication application(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString fileName = QString::fromLocal8Bit(argv[2]) + QStringLiteral(".png");
    const QIcon icon = orvanta::trayIcon(orvanta::activeIconName());
    for (const int size : sizes) {
        const QString theme = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = folder.filePath(theme + QLatin1Char('/') + fileName);
        if (!folder.mkpath(theme) || !render(icon, size).save(path, "PNG")) {
            std::fprintf(stderr, "orvanta-app-icon: could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
