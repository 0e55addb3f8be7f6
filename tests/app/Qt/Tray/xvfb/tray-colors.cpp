// orvanta-tray-colors: what the tray reads of the XEmbed tray host on
// $DISPLAY, over Qt's X connection as the application does. Prints
//   manager 0x<window id>|none
//   text <#rrggbb>|none
// the tray manager window and the text colour it names.
//
// orvanta-tray-colors SHOT X Y W H: the colours of the screenshot SHOT inside
// the icon's window, one line "#rrggbb N" for each that N pixels show, most
// first, for the test to tell an icon drawn in one ink from one in two tones.

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "app/Qt/Tray/XEmbedTrayColors.h"

namespace {

int countColours(const char* shot, const QRect& window) {
    const QImage image(QString::fromLocal8Bit(shot));
    if (image.isNull()) {
        std::fprintf(stderr, "orvanta-tray-colors: cannot read %s\n", shot);
        return 1;
    }
    std::map<QRgb, int> counts;
    for (int y = window.top(); y <= window.bottom(); ++y) {
        for (int x = window.left(); x <= window.right(); ++x) {
            ++counts[image.pixel(x, y) & RGB_MASK];
        }
    }
    std::vector<std::pair<QRgb, int>> sorted(counts.begin(), counts.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [colour, count] : sorted) {
        std::printf("%s %d\n", QColor(colour).name().toLatin1().constData(), count);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6) {
        return countColours(argv[1], QRect(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                                           std::atoi(argv[5])));
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const auto manager = orvanta::xembedTrayManager();
    if (manager) {
        std::printf("manager 0x%x\n", *manager);
    } else {
        std::printf("manager none\n");
    }
    const auto text = orvanta::xembedTrayTextColor();
    std::printf("text %s\n", text ? text->name().toLatin1().constData() : "none");
    return 0;
}
