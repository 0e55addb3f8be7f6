// orvanta-tray-contrast LIGHT DARK X Y W H KIND: measures the tray icon in
// two screenshots of the same screen, one on a light panel and one on a dark
// one, inside the icon's window (X, Y, W, H).
//
// How much of the panel shows through a pixel follows from how much the two
// screenshots differ there: all of the panels' difference where the icon is
// transparent, none where it is opaque. A pixel is opaque where they agree,
// and shows the panel where more than half of the panel comes through.
// Checks, and prints what it measured:
//   - every opaque pixel next to one the panel shows through has at least
//     3:1 contrast (WCAG relative luminance) with #F0F0F0 and with #303030;
//   - KIND "outline" ("bolt"): most of the bolt's interior shows the panel;
//     KIND "filled" ("bolt.fill"): none of it does.
// The interior is what the panel outside cannot reach without crossing a
// pixel that hides it, less a band two pixels wide along the outside (the
// outline's line, two pixels wide at 1x). Exit status 0 when every check holds. The icon's window from
// each screenshot is also saved beside it, 8 times enlarged (NAME.icon.png),
// for a person to look at.

#include <QColor>
#include <QImage>

#include "OrvantaDesign/ColorContrast.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::pair<int, int> neighbours[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool same(QColor first, QColor second) {
    return std::abs(first.red() - second.red()) <= 2 && std::abs(first.green() - second.green()) <= 2 &&
           std::abs(first.blue() - second.blue()) <= 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: orvanta-tray-contrast LIGHT DARK X Y W H outline|filled\n");
        return 2;
    }
    const QImage light(QString::fromLocal8Bit(argv[1]));
    const QImage dark(QString::fromLocal8Bit(argv[2]));
    const int left = std::atoi(argv[3]);
    const int top = std::atoi(argv[4]);
    const int width = std::atoi(argv[5]);
    const int height = std::atoi(argv[6]);
    const std::string kind = argv[7];
    if (light.isNull() || dark.isNull() || width <= 0 || height <= 0 || left < 0 || top < 0 ||
        left + width > light.width() || top + height > light.height() || light.size() != dark.size()) {
        std::fprintf(stderr, "orvanta-tray-contrast: unreadable screenshots or a window outside them\n");
        return 2;
    }
    for (const auto& [image, path] : {std::pair{&light, argv[1]}, std::pair{&dark, argv[2]}}) {
        const QImage crop = image->copy(left, top, width, height).scaled(width * 8, height * 8);
        QString name = QString::fromLocal8Bit(path);
        name.replace(QStringLiteral(".png"), QStringLiteral(".icon.png"));
        crop.save(name);
    }
    const auto at = [&](int x, int y) { return static_cast<std::size_t>(y) * width + x; };
    std::vector<bool> opaque(static_cast<std::size_t>(width) * height);
    std::vector<bool> showsPanel(opaque.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QColor onLight = light.pixelColor(left + x, top + y);
            const QColor onDark = dark.pixelColor(left + x, top + y);
            const int difference = onLight.red() + onLight.green() + onLight.blue() - onDark.red() - onDark.green() -
                                   onDark.blue();
            opaque[at(x, y)] = same(onLight, onDark);
            showsPanel[at(x, y)] = difference > 3 * (0xF0 - 0x30) / 2;
        }
    }

    const QColor lightPanel(0xF0, 0xF0, 0xF0);
    const QColor darkPanel(0x30, 0x30, 0x30);
    int border = 0;
    int weak = 0;
    double weakest = 21.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!opaque[at(x, y)]) {
                continue;
            }
            bool bordersPanel = false;
            for (const auto& [dx, dy] : neighbours) {
                const int nx = x + dx;
                const int ny = y + dy;
                bordersPanel = bordersPanel || (nx >= 0 && ny >= 0 && nx < width && ny < height && !opaque[at(nx, ny)]);
            }
            if (!bordersPanel) {
                continue;
            }
            // Opaque: the same colour on both panels.
            const QColor color = light.pixelColor(left + x, top + y);
            const double least = std::min(orvanta::design::contrastRatio(color, lightPanel), orvanta::design::contrastRatio(color, darkPanel));
            ++border;
            weakest = std::min(weakest, least);
            if (least < 3.0) {
                ++weak;
            }
        }
    }

    // The outside: reached from the window's edge through pixels that show
    // the panel.
    std::vector<bool> outside(opaque.size());
    std::deque<std::pair<int, int>> queue;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((x == 0 || y == 0 || x == width - 1 || y == height - 1) && showsPanel[at(x, y)]) {
                outside[at(x, y)] = true;
                queue.emplace_back(x, y);
            }
        }
    }
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        for (const auto& [dx, dy] : neighbours) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < width && ny < height && showsPanel[at(nx, ny)] && !outside[at(nx, ny)]) {
                outside[at(nx, ny)] = true;
                queue.emplace_back(nx, ny);
            }
        }
    }
    int interior = 0;
    int showing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool deep = true;
            for (int dy = -2; dy <= 2 && deep; ++dy) {
                for (int dx = -2; dx <= 2 && deep; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    deep = nx >= 0 && ny >= 0 && nx < width && ny < height && !outside[at(nx, ny)];
                }
            }
            if (deep) {
                ++interior;
                showing += showsPanel[at(x, y)] ? 1 : 0;
            }
        }
    }

    const double shownShare = interior > 0 ? static_cast<double>(showing) / interior : 0.0;
    std::printf("%s: %d opaque pixels border the panel, %d below 3:1, weakest %.2f:1; interior %d pixels, %d show the "
                "panel (%.0f%%)\n",
                kind.c_str(), border, weak, weakest, interior, showing, 100.0 * shownShare);
    bool good = border > 0 && weak == 0 && interior > 0;
    if (kind == "outline") {
        good = good && shownShare > 0.5;
    } else if (kind == "filled") {
        good = good && showing == 0;
    } else {
        std::fprintf(stderr, "orvanta-tray-contrast: KIND is outline or filled\n");
        return 2;
    }
    return good ? 0 : 1;
}
