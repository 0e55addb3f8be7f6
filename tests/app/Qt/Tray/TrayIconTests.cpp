#include "app/Qt/Tray/TrayIcon.h"

#include "OrvantaDesign/ColorContrast.h"
#include "OrvantaDesign/ColorScheme.h"
#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/SymbolPaths.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include "tests/app/Qt/Tray/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace orvanta {
namespace {

using design::contrastRatio;

// Every size the tray hands a host, in device pixels, with the number of
// pixels that must stand out at that size.
struct TraySize {
    int side;
    int enough;
};
constexpr TraySize traySizes[] = {{16, 12}, {22, 20}, {24, 22}, {32, 30}, {48, 45}, {64, 60}};

// Panels come in every shade: every grey, and the panels of the desktops and
// tray hosts we meet most (a notifier host's light and dark panels, trayer's
// light and dark tints as it draws them).
std::vector<QColor> panels()
{
    std::vector<QColor> all;
    for (int level = 0; level < 256; ++level) {
        all.emplace_back(level, level, level);
    }
    for (const QRgb named : {0xF6F5F4u, 0x353535u, 0xEFEFEFu, 0x2F2F2Fu}) {
        all.emplace_back(QColor::fromRgb(named));
    }
    return all;
}

class TrayIconTest : public testing::Test {
protected:
    static void SetUpTestSuite() { startOffscreenApplication(); }

    static QImage render(const std::string& name, int side, double ratio = 1)
    {
        // In device pixels: a 2x icon is measured at its full resolution.
        QImage image =
            trayIcon(name).pixmap(QSize(side, side), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
        image.setDevicePixelRatio(1);
        return image;
    }

    // The icon laid over the panel as a compositor does: blended in sRGB.
    static QImage onPanel(const QImage& icon, const QColor& panel)
    {
        QImage shot(icon.size(), QImage::Format_RGB32);
        shot.fill(panel);
        QPainter painter(&shot);
        painter.drawImage(0, 0, icon);
        return shot;
    }

    static int alphaAt(const QImage& image, int x, int y)
    {
        return image.rect().contains(x, y) ? qAlpha(image.pixel(x, y)) : 0;
    }
};

// How far a pixel's centre lies from the bolt the design library draws in a
// square of `side` pixels: 0 inside it.
class LibraryBolt {
public:
    explicit LibraryBolt(int side)
    {
        const QPainterPath bolt = *design::symbolPath("bolt.fill");
        const double scale = side / design::symbolGrid;
        shape_ = QTransform::fromScale(scale, scale).map(bolt);
        outline_ = shape_.toFillPolygons();
    }

    double distance(int x, int y) const
    {
        const QPointF centre(x + 0.5, y + 0.5);
        if (shape_.contains(centre)) {
            return 0;
        }
        double nearest = 1e9;
        for (const QPolygonF& polygon : outline_) {
            for (qsizetype i = 0; i + 1 < polygon.size(); ++i) {
                nearest = std::min(nearest, segmentDistance(polygon[i], polygon[i + 1], centre));
            }
        }
        return nearest;
    }

private:
    static double segmentDistance(QPointF from, QPointF to, QPointF point)
    {
        const QPointF along = to - from;
        const double length = QPointF::dotProduct(along, along);
        const double t =
            length > 0 ? std::clamp(QPointF::dotProduct(point - from, along) / length, 0.0, 1.0) : 0.0;
        const QPointF gap = from + t * along - point;
        return std::hypot(gap.x(), gap.y());
    }

    QPainterPath shape_;
    QList<QPolygonF> outline_;
};

// On every panel, at every size, each bolt has enough pixels that stand 3:1
// off the panel, and enough where idle and connected are 3:1 apart; every
// one of them lies on the bolt (no plate or badge behind it).
TEST_F(TrayIconTest, BothBoltsStandOutAndApartOnEveryPanel)
{
    const std::vector<QColor> all = panels();
    for (const TraySize size : traySizes) {
        const QImage hollow = render("bolt", size.side);
        const QImage filled = render("bolt.fill", size.side);
        ASSERT_EQ(hollow.size(), QSize(size.side, size.side));
        ASSERT_EQ(filled.size(), QSize(size.side, size.side));
        const LibraryBolt bolt(size.side);
        for (const QColor& panel : all) {
            const QImage hollowShot = onPanel(hollow, panel);
            const QImage filledShot = onPanel(filled, panel);
            int hollowStands = 0;
            int filledStands = 0;
            int apart = 0;
            for (int y = 0; y < size.side; ++y) {
                for (int x = 0; x < size.side; ++x) {
                    const QColor idle = hollowShot.pixelColor(x, y);
                    const QColor connected = filledShot.pixelColor(x, y);
                    const bool idleStands = contrastRatio(idle, panel) >= 3;
                    const bool connectedStands = contrastRatio(connected, panel) >= 3;
                    const bool differ = contrastRatio(idle, connected) >= 3;
                    hollowStands += idleStands ? 1 : 0;
                    filledStands += connectedStands ? 1 : 0;
                    apart += differ ? 1 : 0;
                    if (idleStands || connectedStands || differ) {
                        EXPECT_LE(bolt.distance(x, y), 2.0)
                            << "off the bolt at " << size.side << " px (" << x << "," << y << ") on "
                            << panel.name().toStdString();
                    }
                }
            }
            const std::string at = std::to_string(size.side) + " px on " + panel.name().toStdString();
            EXPECT_GE(hollowStands, size.enough) << "bolt at " << at;
            EXPECT_GE(filledStands, size.enough) << "bolt.fill at " << at;
            EXPECT_GE(apart, size.enough) << "bolt and bolt.fill apart at " << at;
        }
    }
}

// The idle bolt is a closed line, and most of what it encloses shows the
// panel; the connected bolt is the same silhouette, every pixel of it that
// the idle line encloses fully inked.
TEST_F(TrayIconTest, TheIdleBoltIsHollowAndTheConnectedOneFull)
{
    std::vector<std::pair<int, double>> pictures;  // side and pixel ratio
    for (const TraySize size : traySizes) {
        pictures.insert(pictures.end(), {{size.side, 1.0}, {size.side, 2.0}});
    }
    pictures.emplace_back(256, 1.0);  // the largest launcher icon
    for (const auto& [side, ratio] : pictures) {
        const QImage hollow = render("bolt", side, ratio);
        const QImage filled = render("bolt.fill", side, ratio);
        const int width = hollow.width();
        // Flood from the border through every pixel that shows mostly
        // panel: a gap in the line lets the flood in and leaves no inside.
        std::vector<bool> outside(std::size_t(width * width), false);
        std::vector<QPoint> todo;
        for (int i = 0; i < width; ++i) {
            todo.insert(todo.end(), {{i, 0}, {i, width - 1}, {0, i}, {width - 1, i}});
        }
        while (!todo.empty()) {
            const QPoint p = todo.back();
            todo.pop_back();
            const std::size_t at = std::size_t(p.y() * width + p.x());
            if (!hollow.rect().contains(p) || outside[at] || qAlpha(hollow.pixel(p)) >= 128) {
                continue;
            }
            outside[at] = true;
            todo.insert(todo.end(), {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
        }
        int inside = 0;
        int open = 0;
        const std::string at = std::to_string(side) + "@" + std::to_string(int(ratio)) + "x";
        for (int y = 0; y < width; ++y) {
            for (int x = 0; x < width; ++x) {
                const int alpha = alphaAt(hollow, x, y);
                if (outside[std::size_t(y * width + x)]) {
                    EXPECT_EQ(alphaAt(filled, x, y), alpha) << "one silhouette at " << at;
                } else if (alpha < 128) {
                    ++inside;
                    open += alpha == 0 ? 1 : 0;
                    EXPECT_EQ(alphaAt(filled, x, y), 255) << "filled inside at " << at;
                }
            }
        }
        EXPECT_GE(inside, width * width / 40) << at;
        EXPECT_GT(open * 2, inside) << at;
    }
}

TEST_F(TrayIconTest, OtherSymbolsKeepTheLibrarysDrawingInTheInk)
{
    EXPECT_EQ(trayInk, design::DesignColor::Text::tertiary.resolve(design::ColorScheme::dark));
    // Enough for a symbol on trayer's light and dark tints, though not on a
    // mid-grey panel: which is why the bolts are drawn in two tones.
    EXPECT_GE(contrastRatio(trayInk, QColor(0xF0, 0xF0, 0xF0)), 3.0);
    EXPECT_GE(contrastRatio(trayInk, QColor(0x30, 0x30, 0x30)), 3.0);
    const QImage check = render("checkmark", 32);
    int inked = 0;
    for (int y = 0; y < check.height(); ++y) {
        for (int x = 0; x < check.width(); ++x) {
            if (qAlpha(check.pixel(x, y)) == 255) {
                ++inked;
                EXPECT_EQ(check.pixelColor(x, y).rgb(), trayInk.rgb());
            }
        }
    }
    EXPECT_GT(inked, 20);
}

// The tray hands hosts a picture, never a name to look up in an icon theme.
TEST_F(TrayIconTest, TheBoltsCarryNoThemeName)
{
    EXPECT_TRUE(trayIcon("bolt").name().isEmpty());
    EXPECT_TRUE(trayIcon("bolt.fill").name().isEmpty());
}

// Large pictures (launcher icons) keep the dark edge a thin line around the
// light bolt.
TEST_F(TrayIconTest, LargeBoltsKeepTheEdgeThin)
{
    for (const int side : {128, 256}) {
        const QImage filled = render("bolt.fill", side);
        int inked = 0;
        int dark = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QRgb pixel = filled.pixel(x, y);
                inked += qAlpha(pixel) > 0 ? 1 : 0;
                dark += qAlpha(pixel) == 255 && qGray(pixel) < 128 ? 1 : 0;
            }
        }
        EXPECT_GT(dark, 0) << side;
        EXPECT_LT(dark * 5, inked) << side;
    }
}

// Both bolts at 16 and 22 px on five panels, at real size and 8 times
// enlarged; every tray size at 1x and 2x, and the launcher's 256 px, on
// light, mid-grey and dark panels: for a person to look at.
TEST_F(TrayIconTest, RendersTheBoltsForAPersonToLookAt)
{
    const QColor sheetPanels[] = {QColor(0xFF, 0xFF, 0xFF), QColor(0xF6, 0xF5, 0xF4), QColor(0x80, 0x80, 0x80),
                                  QColor(0x35, 0x35, 0x35), QColor(0x00, 0x00, 0x00)};
    constexpr int zoom = 8;
    constexpr int gap = 8;
    constexpr int column = 24 + gap + 22 * zoom + gap;
    constexpr int row = 22 * zoom + gap;
    QImage sheet(int(std::size(sheetPanels)) * column, 4 * row, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int line = 0;
    for (const int side : {16, 22}) {
        for (const std::string name : {"bolt", "bolt.fill"}) {
            const QImage icon = render(name, side);
            for (std::size_t i = 0; i < std::size(sheetPanels); ++i) {
                const QRect cell(int(i) * column, line * row, column, row);
                painter.fillRect(cell, sheetPanels[i]);
                const QImage shot = onPanel(icon, sheetPanels[i]);
                painter.drawImage(cell.topLeft() + QPoint(gap / 2, gap / 2), shot);
                painter.drawImage(cell.topLeft() + QPoint(gap / 2 + 24 + gap, gap / 2),
                                  shot.scaled(side * zoom, side * zoom, Qt::IgnoreAspectRatio,
                                              Qt::FastTransformation));
            }
            ++line;
        }
    }
    painter.end();

    constexpr int cell = 136;  // room for a 64 px icon at 2x
    const QColor trayPanels[] = {QColor(0xEF, 0xEF, 0xEF), QColor(0x80, 0x80, 0x80), QColor(0x2F, 0x2F, 0x2F)};
    QImage sizes(int(std::size(traySizes)) * 2 * cell, int(std::size(trayPanels)) * 2 * cell, QImage::Format_RGB32);
    QPainter sizesPainter(&sizes);
    int band = 0;
    for (const QColor& panel : trayPanels) {
        for (const std::string name : {"bolt", "bolt.fill"}) {
            sizesPainter.fillRect(QRect(0, band * cell, sizes.width(), cell), panel);
            int at = 0;
            for (const TraySize size : traySizes) {
                for (const double ratio : {1.0, 2.0}) {
                    sizesPainter.drawImage(at * cell + 4, band * cell + 4, render(name, size.side, ratio));
                    ++at;
                }
            }
            ++band;
        }
    }
    sizesPainter.end();

    constexpr int launcher = 256;
    QImage large(2 * launcher, int(std::size(trayPanels)) * launcher, QImage::Format_RGB32);
    QPainter largePainter(&large);
    for (std::size_t i = 0; i < std::size(trayPanels); ++i) {
        largePainter.fillRect(QRect(0, int(i) * launcher, large.width(), launcher), trayPanels[i]);
        largePainter.drawImage(0, int(i) * launcher, render("bolt", launcher));
        largePainter.drawImage(launcher, int(i) * launcher, render("bolt.fill", launcher));
    }
    largePainter.end();
    EXPECT_TRUE(sheet.save(rendersPath(QStringLiteral("tray-bolts-16-22.png"))));
    EXPECT_TRUE(sizes.save(rendersPath(QStringLiteral("tray-bolts-every-size.png"))));
    EXPECT_TRUE(large.save(rendersPath(QStringLiteral("tray-bolts-256.png"))));
}

}  // namespace
}  // namespace orvanta
