// orvanta-tray-contrast [--connected-gain TIMES] IDLE CONNECTED [X Y W H]:
// measures the tray icon in two screenshots of the same screen on one panel,
// one with the idle bolt and one with the connected bolt.
//
// The icon is inside the window X, Y, W, H (the icon's own window on an X11
// tray). A panel that draws the icon itself has no such window: without one,
// the icon is where the two screenshots differ, widened by a margin for an
// outline both bolts share. Screenshots that differ in more than one
// icon's space are refused, as something else on the screen changed.
//
// The panel colour is read from the screenshots, as the colour most pixels
// on the window's edge show: a tray host paints its panel a little off the
// colour it was given, and a bolt reaches the edge in a few pixels at most.
// Checks, and prints what it measured:
//   - each bolt has at least 20 pixels at 3:1 contrast or more (WCAG
//     relative luminance) against the panel;
//   - at least 20 pixels are 3:1 or more apart between the two bolts;
//   - with --connected-gain, the connected bolt has at least TIMES the idle
//     bolt's pixels at 3:1 or more: the state a person looks for is the one
//     that stands out more.
// Exit status 0 when every check holds. The icon's window from each
// screenshot is also saved beside it, 8 times enlarged (NAME.icon.png), for
// a person to look at.

#include <QColor>
#include <QImage>

#include "OrvantaDesign/ColorContrast.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

namespace {

constexpr int enough = 20;
constexpr int sharedOutline = 3;
constexpr int largestIcon = 64;

QColor mostCommonEdgeColour(const QImage& image, const QRect& window)
{
    std::map<QRgb, int> seen;
    for (int y = window.top(); y <= window.bottom(); ++y) {
        for (int x = window.left(); x <= window.right(); ++x) {
            const bool onEdge = y == window.top() || y == window.bottom() || x == window.left() || x == window.right();
            if (onEdge) {
                ++seen[image.pixel(x, y) | 0xFF000000u];
            }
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

QRect whereTheyDiffer(const QImage& first, const QImage& second)
{
    QRect differing;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            if (first.pixel(x, y) != second.pixel(x, y)) {
                differing |= QRect(x, y, 1, 1);
            }
        }
    }
    return differing;
}

void saveEnlarged(const QImage& image, const QRect& window, const char* path)
{
    QString name = QString::fromLocal8Bit(path);
    name.replace(QStringLiteral(".png"), QStringLiteral(".icon.png"));
    image.copy(window).scaled(window.width() * 8, window.height() * 8).save(name);
}

struct Arguments {
    double connectedGain = 0.0;
    const char* idle = nullptr;
    const char* connected = nullptr;
    std::optional<QRect> window;
};

std::optional<Arguments> parse(int argc, char** argv)
{
    Arguments arguments;
    int next = 1;
    if (next + 1 < argc && std::string_view(argv[next]) == "--connected-gain") {
        arguments.connectedGain = std::atof(argv[next + 1]);
        next += 2;
    }
    const int left = argc - next;
    if (left != 2 && left != 6) {
        return std::nullopt;
    }
    arguments.idle = argv[next];
    arguments.connected = argv[next + 1];
    if (left == 6) {
        arguments.window = QRect(std::atoi(argv[next + 2]), std::atoi(argv[next + 3]), std::atoi(argv[next + 4]),
                                 std::atoi(argv[next + 5]));
    }
    return arguments;
}

// The icon's window: the one given, or the differing part widened by the
// outline, within the screen. Empty when there is no single icon to measure.
QRect iconWindow(const Arguments& arguments, const QImage& idle, const QImage& connected)
{
    if (arguments.window) {
        return idle.rect().contains(*arguments.window) ? *arguments.window : QRect();
    }
    const QRect differing = whereTheyDiffer(idle, connected);
    if (differing.isEmpty()) {
        std::fprintf(stderr, "orvanta-tray-contrast: the two screenshots are the same\n");
        return {};
    }
    if (differing.width() > largestIcon || differing.height() > largestIcon) {
        std::fprintf(stderr, "orvanta-tray-contrast: the screenshots differ over %dx%d at %d,%d, more than one icon\n",
                     differing.width(), differing.height(), differing.x(), differing.y());
        return {};
    }
    return differing.adjusted(-sharedOutline, -sharedOutline, sharedOutline, sharedOutline) & idle.rect();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<Arguments> arguments = parse(argc, argv);
    if (!arguments) {
        std::fprintf(stderr, "usage: orvanta-tray-contrast [--connected-gain TIMES] IDLE CONNECTED [X Y W H]\n");
        return 2;
    }
    const QImage idle(QString::fromLocal8Bit(arguments->idle));
    const QImage connected(QString::fromLocal8Bit(arguments->connected));
    if (idle.isNull() || connected.isNull() || idle.size() != connected.size()) {
        std::fprintf(stderr, "orvanta-tray-contrast: unreadable screenshots, or of different sizes\n");
        return 2;
    }
    const QRect window = iconWindow(*arguments, idle, connected);
    if (window.isEmpty()) {
        std::fprintf(stderr, "orvanta-tray-contrast: no icon window inside the screenshots\n");
        return 2;
    }
    saveEnlarged(idle, window, arguments->idle);
    saveEnlarged(connected, window, arguments->connected);

    const QColor idlePanel = mostCommonEdgeColour(idle, window);
    const QColor connectedPanel = mostCommonEdgeColour(connected, window);
    const int idleCount = standingOut(idle, window, idlePanel);
    const int connectedCount = standingOut(connected, window, connectedPanel);
    const int apartCount = apart(idle, connected, window);
    const double gain = idleCount > 0 ? static_cast<double>(connectedCount) / idleCount : 0.0;
    std::printf("panel %s | idle %d | connected %d | ratio %.2f (pixels at 3:1 or more; panel when connected %s; "
                "%d pixels 3:1 apart; icon window %d %d %d %d)\n",
                idlePanel.name().toLocal8Bit().constData(), idleCount, connectedCount, gain,
                connectedPanel.name().toLocal8Bit().constData(), apartCount, window.x(), window.y(), window.width(),
                window.height());
    const bool gainHolds = connectedCount >= arguments->connectedGain * idleCount;
    if (!gainHolds) {
        std::printf("the connected bolt has %.2f times the idle bolt's pixels at 3:1 or more, not %.2f\n", gain,
                    arguments->connectedGain);
    }
    return idleCount >= enough && connectedCount >= enough && apartCount >= enough && gainHolds ? 0 : 1;
}
