// orvanta-tray-contrast IDLE CONNECTED X Y W H: measures the tray icon in two
// screenshots of the same screen on one panel, one with the idle bolt and one
// with the connected bolt, inside the icon's window (X, Y, W, H).
//
// The panel colour is read from the screenshots, as the colour most pixels
// of the icon's window show: a tray host paints its panel a little off the
// tint it was given, and the bolt covers well under half of the window.
// Checks, and prints what it measured:
//   - each bolt has at least 20 pixels at 3:1 contrast or more (WCAG
//     relative luminance) against the panel;
//   - at least 20 pixels are 3:1 or more apart between the two bolts;
//   - the connected bolt has at least 1.3 times as many pixels at 3:1 as
//     the idle one, so it reads as the heavier of the two.
// Exit status 0 when every check holds. The icon's window from each
// screenshot is also saved beside it, 8 times enlarged (NAME.icon.png), for
// a person to look at.

#include <QColor>
#include <QImage>

#include "OrvantaDesign/ColorContrast.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

constexpr int enough = 20;

QColor mostCommonColour(const QImage& image, const QRect& window)
{
    std::map<QRgb, int> seen;
    for (int y = window.top(); y <= window.bottom(); ++y) {
        for (int x = window.left(); x <= window.right(); ++x) {
            ++seen[image.pixel(x, y) | 0xFF000000u];
        }
    }
    QRgb common = 0;
    int most = 0;
    for (const auto& [colour, count] : seen) {
        if (count > most) {
            common = colour;
            most = count;
        }
    }
    return QColor::fromRgb(common);
}

int standingOut(const QImage& image, const QRect& window, const QColor& panel)
{
    int count = 0;
    for (int y = window.top(); y <= window.bottom(); ++y) {
        for (int x = window.left(); x <= window.right(); ++x) {
            count += orvanta::design::contrastRatio(image.pixelColor(x, y), panel) >= 3.0 ? 1 : 0;
        }
    }
    return count;
}

int apart(const QImage& first, const QImage& second, const QRect& window)
{
    int count = 0;
    for (int y = window.top(); y <= window.bottom(); ++y) {
        for (int x = window.left(); x <= window.right(); ++x) {
            count += orvanta::design::contrastRatio(first.pixelColor(x, y), second.pixelColor(x, y)) >= 3.0 ? 1 : 0;
        }
    }
    return count;
}

void saveEnlarged(const QImage& image, const QRect& window, const char* path)
{
    QString name = QString::fromLocal8Bit(path);
    name.replace(QStringLiteral(".png"), QStringLiteral(".icon.png"));
    image.copy(window).scaled(window.width() * 8, window.height() * 8).save(name);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: orvanta-tray-contrast IDLE CONNECTED X Y W H\n");
        return 2;
    }
    const QImage idle(QString::fromLocal8Bit(argv[1]));
    const QImage connected(QString::fromLocal8Bit(argv[2]));
    const QRect window(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    if (idle.isNull() || connected.isNull() || idle.size() != connected.size() || window.isEmpty() ||
        !idle.rect().contains(window)) {
        std::fprintf(stderr, "orvanta-tray-contrast: unreadable screenshots or a window outside them\n");
        return 2;
    }
    saveEnlarged(idle, window, argv[1]);
    saveEnlarged(connected, window, argv[2]);

    const QColor idlePanel = mostCommonColour(idle, window);
    const QColor connectedPanel = mostCommonColour(connected, window);
    const int idleCount = standingOut(idle, window, idlePanel);
    const int connectedCount = standingOut(connected, window, connectedPanel);
    const int apartCount = apart(idle, connected, window);
    std::printf("panel %s: bolt %d pixels at 3:1 or more, bolt.fill %d (panel %s), %d pixels 3:1 apart\n",
                idlePanel.name().toLocal8Bit().constData(), idleCount, connectedCount,
                connectedPanel.name().toLocal8Bit().constData(), apartCount);
    const bool heavier = connectedCount * 10 >= idleCount * 13;
    return idleCount >= enough && connectedCount >= enough && apartCount >= enough && heavier ? 0 : 1;
}
