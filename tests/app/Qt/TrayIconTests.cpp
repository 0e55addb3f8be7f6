#include "app/Qt/TrayIcon.h"

#include "OrvantaDesign/ColorContrast.h"
#include "OrvantaDesign/ColorScheme.h"
#include "OrvantaDesign/DesignColor.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace orvanta {
namespace {

// The two ends of what desktops paint their panels with.
const QColor lightPanel(0xF0, 0xF0, 0xF0);
const QColor darkPanel(0x30, 0x30, 0x30);

struct TraySize {
    int side;
    double ratio;
};
constexpr TraySize traySizes[] = {{16, 1}, {22, 1}, {24, 1}, {32, 1}, {16, 2}, {22, 2}, {24, 2}, {32, 2}};

using design::contrastRatio;

class TrayIconTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance() == nullptr) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "app_tray_tests";
            static char* argv[] = {name, nullptr};
            static QApplication application(argc, argv);
        }
    }

    static QImage render(const std::string& name, TraySize size)
    {
        // In device pixels: a 2x icon is measured at its full resolution.
        QImage image = trayIcon(name).pixmap(QSize(size.side, size.side), size.ratio).toImage().convertToFormat(
            QImage::Format_ARGB32);
        image.setDevicePixelRatio(1);
        return image;
    }

    static QImage onPanel(const QImage& icon, const QColor& panel)
    {
        QImage shot(icon.size(), QImage::Format_RGB32);
        shot.fill(panel);
        QPainter painter(&shot);
        painter.drawImage(0, 0, icon);
        return shot;
    }

    // A pixel of the icon shows the panel when, laid on either panel, it is
    // all but indistinguishable from it (under 1.2:1).
    static bool showsPanel(QRgb pixel)
    {
        for (const QColor& panel : {lightPanel, darkPanel}) {
            QImage dot(1, 1, QImage::Format_ARGB32);
            dot.setPixel(0, 0, pixel);
            if (contrastRatio(onPanel(dot, panel).pixelColor(0, 0), panel) >= 1.2) {
                return false;
            }
        }
        return true;
    }

    static int alphaAt(const QImage& image, int x, int y)
    {
        return image.rect().contains(x, y) ? qAlpha(image.pixel(x, y)) : 0;
    }
};

// Every fully covered pixel at the edge of the icon, where the panel starts
// to show through, keeps 3:1 against both panels, and there are enough of
// them to carry the whole outline.
TEST_F(TrayIconTest, TheEdgeStandsOnLightAndDarkPanels)
{
    for (const std::string name : {"bolt", "bolt.fill"}) {
        for (const TraySize size : traySizes) {
            const QImage icon = render(name, size);
            ASSERT_EQ(icon.width(), int(size.side * size.ratio));
            for (const QColor& panel : {lightPanel, darkPanel}) {
                const QImage shot = onPanel(icon, panel);
                int edge = 0;
                for (int y = 0; y < icon.height(); ++y) {
                    for (int x = 0; x < icon.width(); ++x) {
                        if (alphaAt(icon, x, y) == 255 &&
                            (alphaAt(icon, x - 1, y) < 255 || alphaAt(icon, x + 1, y) < 255 ||
                             alphaAt(icon, x, y - 1) < 255 || alphaAt(icon, x, y + 1) < 255)) {
                            ++edge;
                            EXPECT_GE(contrastRatio(shot.pixelColor(x, y), panel), 3.0)
                                << name << " at " << size.side << "@" << size.ratio << "x (" << x << "," << y << ")";
                        }
                    }
                }
                EXPECT_GT(edge, icon.width()) << name << " at " << size.side << "@" << size.ratio << "x";
            }
        }
    }
}

// The idle bolt is a closed line of ink, and most of what it encloses shows
// the panel; the connected bolt is the same silhouette, every pixel of it
// that the idle line encloses fully inked.
TEST_F(TrayIconTest, TheIdleBoltIsHollowAndTheConnectedOneFull)
{
    for (const TraySize size : traySizes) {
        const QImage hollow = render("bolt", size);
        const QImage filled = render("bolt.fill", size);
        const int width = hollow.width();
        // Flood from the border through every pixel that shows mostly panel:
        // a gap in the line lets the flood in and leaves no inside.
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
        int showingPanel = 0;
        for (int y = 0; y < width; ++y) {
            for (int x = 0; x < width; ++x) {
                const int alpha = qAlpha(hollow.pixel(x, y));
                if (outside[std::size_t(y * width + x)]) {
                    EXPECT_EQ(qAlpha(filled.pixel(x, y)), alpha) << "one silhouette at " << size.side;
                } else if (alpha < 128) {
                    ++inside;
                    showingPanel += showsPanel(hollow.pixel(x, y)) ? 1 : 0;
                    EXPECT_EQ(qAlpha(filled.pixel(x, y)), 255) << "filled inside at " << size.side;
                }
            }
        }
        const std::string at = std::to_string(size.side) + "@" + std::to_string(int(size.ratio)) + "x";
        EXPECT_GE(inside, width * width / 40) << at;
        EXPECT_GT(showingPanel * 2, inside) << at;

    }
}

TEST_F(TrayIconTest, TheInkIsThePalettesDarkTertiaryText)
{
    EXPECT_EQ(trayInk, design::DesignColor::Text::tertiary.resolve(design::ColorScheme::dark));
    EXPECT_GE(contrastRatio(trayInk, lightPanel), 3.0);
    EXPECT_GE(contrastRatio(trayInk, darkPanel), 3.0);
    // Symbols other than the bolts keep the library's drawing, in the same ink.
    const QImage check = render("checkmark", {32, 1});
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

// Both bolts at every tray size on both panels, for a person to look at.
TEST_F(TrayIconTest, RendersTheBoltsOnBothPanels)
{
    constexpr int cell = 72;  // room for a 32 px icon at 2x
    QImage sheet(std::size(traySizes) * cell, 4 * cell, QImage::Format_RGB32);
    QPainter painter(&sheet);
    int row = 0;
    for (const QColor& panel : {lightPanel, darkPanel}) {
        for (const std::string name : {"bolt", "bolt.fill"}) {
            painter.fillRect(QRect(0, row * cell, sheet.width(), cell), panel);
            for (std::size_t i = 0; i < std::size(traySizes); ++i) {
                painter.drawImage(int(i) * cell + 4, row * cell + 4, render(name, traySizes[i]));  // device pixels
            }
            ++row;
        }
    }
    painter.end();
    QDir().mkpath(QStringLiteral("renders"));
    EXPECT_TRUE(sheet.save(QStringLiteral("renders/tray-icons.png")));
}

}  // namespace
}  // namespace orvanta
