#include "app/Qt/Tray/TrayIcon.h"

#include "OrvantaDesign/ColorContrast.h"
#include "OrvantaDesign/ColorScheme.h"
#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/SymbolPaths.h"
#include "app/Qt/Tray/TrayIconTheme.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QSvgRenderer>
#include <QTransform>

#include "tests/app/Qt/Tray/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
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
constexpr TraySize traySizes[] = {{16, 12}, {22, 20}, {24, 22}, {32, 30}, {44, 41}, {48, 45}, {64, 60}};

int enoughAt(int side)
{
    return std::ranges::find(traySizes, side, &TraySize::side)->enough;
}

// The sizes hosts ask of a tray icon, at 1x and 2x.
const std::vector<std::pair<int, double>> askedSizes = {{16, 1}, {22, 1}, {24, 1}, {32, 1},
                                                        {16, 2}, {22, 2}, {24, 2}, {32, 2}};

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

// The light and dark panels of the hosts we meet: trayer's, Xfce's,
// Plasma's light one, waybar's, GNOME's black bar.
const QColor lightPanels[] = {QColor(0xEF, 0xEF, 0xEF), QColor(0xF6, 0xF5, 0xF4), QColor(0xEF, 0xF0, 0xF1)};
const QColor darkPanels[] = {QColor(0x2F, 0x2F, 0x2F), QColor(0x35, 0x35, 0x35), QColor(0x2B, 0x30, 0x3B),
                             QColor(0x00, 0x00, 0x00)};

// The text colours hosts name for their panels, each with its panel: Xfce's
// light and dark, Plasma's light and Breeze Dark, GNOME's bar.
struct HostInk {
    QColor ink;
    QColor panel;
};
const HostInk hostInks[] = {
    {QColor(0x2E, 0x34, 0x36), QColor(0xF6, 0xF5, 0xF4)}, {QColor(0xEE, 0xEE, 0xEC), QColor(0x35, 0x35, 0x35)},
    {QColor(0x23, 0x26, 0x29), QColor(0xEF, 0xF0, 0xF1)}, {QColor(0xFC, 0xFC, 0xFC), QColor(0x31, 0x36, 0x3B)},
    {QColor(0xE4, 0xE4, 0xE4), QColor(0x00, 0x00, 0x00)},
};

std::string named(const QColor& colour)
{
    return colour.name().toStdString();
}

// In device pixels: a 2x icon is measured at its full resolution.
QImage render(const QIcon& icon, int side, double ratio = 1)
{
    QImage image = icon.pixmap(QSize(side, side), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1);
    return image;
}

QImage render(const std::string& name, int side, double ratio = 1)
{
    return render(trayIcon(name), side, ratio);
}

// A theme file as a host that recolours draws it: the class's colour
// replaced by the host's text colour.
QByteArray recoloured(bool filled, const QColor& ink)
{
    QByteArray svg = statusIconSvg(filled);
    svg.replace(QByteArray("color:") + statusIconColor.name().toLatin1(), QByteArray("color:") + ink.name().toLatin1());
    return svg;
}

QImage renderSvg(const QByteArray& svg, int side, double ratio = 1)
{
    const int pixels = int(side * ratio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The three drawings of a bolt, filled or not, in device pixels.
std::string boltName(bool filled)
{
    return filled ? "bolt.fill" : "bolt";
}

QImage twoTones(bool filled, int side, double ratio = 1)
{
    return render(boltName(filled), side, ratio);
}

QImage oneInk(const QColor& ink, bool filled, int side, double ratio = 1)
{
    return render(trayIcon(boltName(filled), ink), side, ratio);
}

QImage themeFile(bool filled, int side, double ratio = 1)
{
    return renderSvg(statusIconSvg(filled), side, ratio);
}

// The icon laid over the panel as a compositor does: blended in sRGB.
QImage onPanel(const QImage& icon, const QColor& panel)
{
    QImage shot(icon.size(), QImage::Format_RGB32);
    shot.fill(panel);
    QPainter painter(&shot);
    painter.drawImage(0, 0, icon);
    return shot;
}

// The pixels of the icon on the panel at 3:1 or more against it.
int standingOut(const QImage& icon, const QColor& panel)
{
    const QImage shot = onPanel(icon, panel);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            count += contrastRatio(shot.pixelColor(x, y), panel) >= 3 ? 1 : 0;
        }
    }
    return count;
}

int alphaAt(const QImage& image, int x, int y)
{
    return image.rect().contains(x, y) ? qAlpha(image.pixel(x, y)) : 0;
}

class TrayIconTest : public testing::Test {
protected:
    static void SetUpTestSuite() { startOffscreenApplication(); }
};

// The design library's bolt in a square of `side` pixels, grown by 2 px with
// round corners, as a shape to test pixel centres against.
QPainterPath libraryBoltGrownBy2(int side)
{
    const double scale = side / design::symbolGrid;
    const QPainterPath bolt = QTransform::fromScale(scale, scale).map(*design::symbolPath("bolt.fill"));
    QPainterPathStroker stroker;
    stroker.setWidth(4);
    stroker.setJoinStyle(Qt::RoundJoin);
    return bolt.united(stroker.createStroke(bolt));
}

// On every panel, at every size, each bolt has enough pixels that stand 3:1
// off the panel, and enough where idle and connected are 3:1 apart; every
// one of them lies within 2 px of the library's bolt (no plate or badge
// behind it).
TEST_F(TrayIconTest, BothBoltsStandOutAndApartOnEveryPanel)
{
    const std::vector<QColor> all = panels();
    for (const TraySize size : traySizes) {
        const QImage hollow = render("bolt", size.side);
        const QImage filled = render("bolt.fill", size.side);
        ASSERT_EQ(hollow.size(), QSize(size.side, size.side));
        ASSERT_EQ(filled.size(), QSize(size.side, size.side));
        const QPainterPath near = libraryBoltGrownBy2(size.side);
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
                        EXPECT_TRUE(near.contains(QPointF(x + 0.5, y + 0.5)))
                            << "off the bolt at " << size.side << " px (" << x << "," << y << ") on " << named(panel);
                    }
                }
            }
            const std::string at = std::to_string(size.side) + " px on " + named(panel);
            EXPECT_GE(hollowStands, size.enough) << "bolt at " << at;
            EXPECT_GE(filledStands, size.enough) << "bolt.fill at " << at;
            EXPECT_GE(apart, size.enough) << "bolt and bolt.fill apart at " << at;
        }
    }
}

// One drawing of both bolts, and the panels it is shown on.
struct Drawing {
    std::string name;
    std::function<QImage(bool filled, int side, double ratio)> draw;
    std::vector<QColor> panels;
};

std::vector<Drawing> drawings()
{
    std::vector<QColor> lightAndDark(std::begin(lightPanels), std::end(lightPanels));
    lightAndDark.insert(lightAndDark.end(), std::begin(darkPanels), std::end(darkPanels));
    std::vector<Drawing> all = {
        {"two tones", [](bool filled, int side, double ratio) { return twoTones(filled, side, ratio); }, lightAndDark},
        {"theme files in their own colour",
         [](bool filled, int side, double ratio) { return themeFile(filled, side, ratio); }, lightAndDark},
    };
    for (const HostInk& host : hostInks) {
        const auto inked = [ink = host.ink](bool filled, int side, double ratio) {
            return oneInk(ink, filled, side, ratio);
        };
        all.push_back({"one ink " + named(host.ink), inked, {host.panel}});
        all.push_back({"theme files recoloured " + named(host.ink),
                       [ink = host.ink](bool filled, int side, double ratio) {
                           return renderSvg(recoloured(filled, ink), side, ratio);
                       },
                       {host.panel}});
    }
    return all;
}

// The connected bolt reads as the heavier of the two wherever it is shown:
// at every size a host asks, on light and dark panels alike, it has at
// least 1.3 times as many pixels at 3:1 against the panel as the idle bolt,
// and the idle bolt enough of its own.
TEST_F(TrayIconTest, TheConnectedBoltCarriesMoreInkOnEveryPanel)
{
    for (const Drawing& drawing : drawings()) {
        for (const auto& [side, ratio] : askedSizes) {
            const QImage idle = drawing.draw(false, side, ratio);
            const QImage connected = drawing.draw(true, side, ratio);
            for (const QColor& panel : drawing.panels) {
                const int idleCount = standingOut(idle, panel);
                const int connectedCount = standingOut(connected, panel);
                const std::string at = drawing.name + " at " + std::to_string(side) + " px " +
                                       std::to_string(int(ratio)) + "x on " + named(panel);
                EXPECT_GE(idleCount, enoughAt(int(side * ratio))) << at;
                EXPECT_GE(connectedCount * 10, idleCount * 13) << at << ": " << idleCount << " -> " << connectedCount;
            }
        }
    }
}

// The pixels that lie outside a closed line: flooded from the border
// through every pixel that shows mostly panel. A gap in the line lets the
// flood in and leaves no inside.
std::vector<bool> outsideOf(const QImage& image)
{
    const int width = image.width();
    std::vector<bool> outside(std::size_t(width * width), false);
    std::vector<QPoint> todo;
    for (int i = 0; i < width; ++i) {
        todo.insert(todo.end(), {{i, 0}, {i, width - 1}, {0, i}, {width - 1, i}});
    }
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        const std::size_t at = std::size_t(p.y() * width + p.x());
        if (!image.rect().contains(p) || outside[at] || qAlpha(image.pixel(p)) >= 128) {
            continue;
        }
        outside[at] = true;
        todo.insert(todo.end(), {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
    }
    return outside;
}

// The idle bolt is a closed line, and most of what it encloses shows the
// panel (a quarter of a pixel's ink at most); the connected bolt covers all the idle one covers, every pixel the
// idle line encloses fully inked. So for the one-ink drawing and the theme
// files.
TEST_F(TrayIconTest, TheIdleBoltIsHollowAndTheConnectedOneFull)
{
    std::vector<std::pair<int, double>> pictures;  // side and pixel ratio
    for (const TraySize size : traySizes) {
        pictures.insert(pictures.end(), {{size.side, 1.0}, {size.side, 2.0}});
    }
    pictures.emplace_back(256, 1.0);  // the largest launcher icon
    const QColor ink(0x2E, 0x34, 0x36);
    const std::pair<std::string, std::function<QImage(bool, int, double)>> looks[] = {
        {"two tones", [](bool filled, int side, double ratio) { return twoTones(filled, side, ratio); }},
        {"one ink", [ink](bool filled, int side, double ratio) { return oneInk(ink, filled, side, ratio); }},
        {"theme file", [](bool filled, int side, double ratio) { return themeFile(filled, side, ratio); }},
    };
    for (const auto& [look, draw] : looks) {
        for (const auto& [side, ratio] : pictures) {
            const QImage hollow = draw(false, side, ratio);
            const QImage filled = draw(true, side, ratio);
            const int width = hollow.width();
            const std::vector<bool> outside = outsideOf(hollow);
            int inside = 0;
            int open = 0;
            const std::string at = look + " at " + std::to_string(side) + "@" + std::to_string(int(ratio)) + "x";
            for (int y = 0; y < width; ++y) {
                for (int x = 0; x < width; ++x) {
                    const int alpha = alphaAt(hollow, x, y);
                    if (outside[std::size_t(y * width + x)]) {
                        EXPECT_GE(alphaAt(filled, x, y), alpha) << "covers the idle bolt at " << at;
                    } else if (alpha < 128) {
                        ++inside;
                        open += alpha < 64 ? 1 : 0;
                        EXPECT_GE(alphaAt(filled, x, y), 250) << "filled inside at " << at;
                    }
                }
            }
            EXPECT_GE(inside, width * width / 40) << at;
            EXPECT_GT(open * 2, inside) << at;
        }
    }
}

// In two tones the idle bolt is one ring: its dark line lies outside, next
// to the panel, its light line inside that, and no dark line borders the
// hole (which would read as a second outline on a light panel).
TEST_F(TrayIconTest, TheIdleBoltIsASingleRing)
{
    for (const TraySize size : traySizes) {
        if (size.side > 32) {
            continue;  // smoothed edges blend the tones
        }
        const QImage hollow = render("bolt", size.side);
        const std::vector<bool> outside = outsideOf(hollow);
        const auto isOutside = [&](int x, int y) {
            return !hollow.rect().contains(x, y) || outside[std::size_t(y * size.side + x)];
        };
        for (int y = 0; y < size.side; ++y) {
            for (int x = 0; x < size.side; ++x) {
                const QRgb pixel = hollow.pixel(x, y);
                if (qAlpha(pixel) != 255 || qGray(pixel) >= 128) {
                    continue;
                }
                bool touchesOutside = false;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        touchesOutside = touchesOutside || isOutside(x + dx, y + dy);
                    }
                }
                EXPECT_TRUE(touchesOutside) << "a dark pixel inside the ring at " << size.side << " px (" << x << ","
                                            << y << ")";
            }
        }
    }
}

// The one-ink pictures are in the ink alone, and the theme files draw the
// same bolts: where a picture's pixel is inked, the file covers at least
// half of it, and the other way round, but for a few pixels along slanted
// edges.
TEST_F(TrayIconTest, TheInkedBoltsAreInTheInkAndMatchTheThemeFiles)
{
    const QColor ink(0xEE, 0xEE, 0xEC);
    for (const int side : {16, 22, 24, 32}) {
        for (const bool filled : {false, true}) {
            const std::string at = boltName(filled) + " at " + std::to_string(side);
            const QImage picture = oneInk(ink, filled, side);
            const QImage file = themeFile(filled, side);
            int inked = 0;
            int differ = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const QRgb pixel = picture.pixel(x, y);
                    if (qAlpha(pixel) == 255) {
                        ++inked;
                        EXPECT_EQ(QColor::fromRgb(pixel).rgb(), ink.rgb()) << at;
                    }
                    differ += (qAlpha(pixel) == 255) != (qAlpha(file.pixel(x, y)) >= 128) ? 1 : 0;
                }
            }
            EXPECT_GT(inked, 0) << at;
            EXPECT_LE(differ * 8, inked) << at << ": " << differ << " of " << inked;
        }
    }
}

TEST_F(TrayIconTest, OtherSymbolsKeepTheLibrarysDrawingInTheInk)
{
    EXPECT_EQ(trayInk, design::DesignColor::Text::tertiary.resolve(design::ColorScheme::dark));
    // Enough for a symbol on trayer's light and dark tints, though not on a
    // mid-grey panel: which is why the bolts are drawn in two tones.
    EXPECT_GE(contrastRatio(trayInk, QColor(0xF0, 0xF0, 0xF0)), 3.0);
    EXPECT_GE(contrastRatio(trayInk, QColor(0x30, 0x30, 0x30)), 3.0);
    const QColor named(0xEE, 0xEE, 0xEC);
    const std::pair<QIcon, QColor> checks[] = {{trayIcon("checkmark"), trayInk}, {trayIcon("checkmark", named), named}};
    for (const auto& [icon, ink] : checks) {
        const QImage check = render(icon, 32);
        int inked = 0;
        for (int y = 0; y < check.height(); ++y) {
            for (int x = 0; x < check.width(); ++x) {
                if (qAlpha(check.pixel(x, y)) == 255) {
                    ++inked;
                    EXPECT_EQ(check.pixelColor(x, y).rgb(), ink.rgb());
                }
            }
        }
        EXPECT_GT(inked, 20);
    }
}

// The tray's pictures carry no name to look up in an icon theme.
TEST_F(TrayIconTest, TheBoltsCarryNoThemeName)
{
    for (const std::string name : {"bolt", "bolt.fill"}) {
        EXPECT_TRUE(trayIcon(name).name().isEmpty());
        EXPECT_TRUE(trayIcon(name, Qt::white).name().isEmpty());
    }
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

// Both bolts laid out for a person to look at: each drawing at 16 and 22 px
// on its panels, at real size and 8 times enlarged; the two-tone pictures
// at every tray size at 1x and 2x, and the launcher's 256 px, on light,
// mid-grey and dark panels. Beside them, the table of pixels at 3:1.
class RenderSheet {
public:
    static constexpr int zoom = 8;
    static constexpr int gap = 8;
    static constexpr int cell = 24 + gap + 22 * zoom + gap;
    static constexpr int row = 22 * zoom + gap;

    // One row: the idle and the connected bolt at `side` on each panel.
    void add(const std::function<QImage(bool, int)>& draw, int side, const std::vector<QColor>& panels)
    {
        rows_.push_back({draw, side, panels});
        columns_ = std::max(columns_, int(panels.size()) * 2);
    }

    QImage image() const
    {
        QImage sheet(columns_ * cell, int(rows_.size()) * row, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (std::size_t line = 0; line < rows_.size(); ++line) {
            const Row& each = rows_[line];
            int column = 0;
            for (const QColor& panel : each.panels) {
                for (const bool filled : {false, true}) {
                    const QRect area(column * cell, int(line) * row, cell, row);
                    painter.fillRect(area, panel);
                    const QImage shot = onPanel(each.draw(filled, each.side), panel);
                    painter.drawImage(area.topLeft() + QPoint(gap / 2, gap / 2), shot);
                    painter.drawImage(area.topLeft() + QPoint(gap / 2 + 24 + gap, gap / 2),
                                      shot.scaled(each.side * zoom, each.side * zoom, Qt::IgnoreAspectRatio,
                                                  Qt::FastTransformation));
                    ++column;
                }
            }
        }
        return sheet;
    }

private:
    struct Row {
        std::function<QImage(bool, int)> draw;
        int side;
        std::vector<QColor> panels;
    };
    std::vector<Row> rows_;
    int columns_ = 0;
};

TEST_F(TrayIconTest, RendersTheBoltsForAPersonToLookAt)
{
    const std::vector<QColor> sheetPanels = {QColor(0xFF, 0xFF, 0xFF), QColor(0xF6, 0xF5, 0xF4),
                                             QColor(0x80, 0x80, 0x80), QColor(0x35, 0x35, 0x35),
                                             QColor(0x00, 0x00, 0x00)};
    RenderSheet twoTonesSheet;
    for (const int side : {16, 22}) {
        twoTonesSheet.add([](bool filled, int at) { return twoTones(filled, at); }, side, sheetPanels);
    }
    RenderSheet inks;
    RenderSheet files;
    const std::vector<QColor> ownPanels = {QColor(0xEF, 0xEF, 0xEF), QColor(0xF6, 0xF5, 0xF4), QColor(0x2B, 0x30, 0x3B),
                                           QColor(0x35, 0x35, 0x35)};
    for (const int side : {16, 22}) {
        for (const HostInk& host : hostInks) {
            inks.add([ink = host.ink](bool filled, int at) { return oneInk(ink, filled, at); }, side, {host.panel});
            files.add([ink = host.ink](bool filled, int at) { return renderSvg(recoloured(filled, ink), at); }, side,
                      {host.panel});
        }
        files.add([](bool filled, int at) { return themeFile(filled, at); }, side, ownPanels);
    }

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

    QFile table(rendersPath(QStringLiteral("tray-bolts-ink.txt")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Text));
    table.write("Pixels at 3:1 or more against the panel: idle -> connected (ratio)\n");
    for (const Drawing& drawing : drawings()) {
        for (const QColor& panel : drawing.panels) {
            QString line = QString::fromStdString(drawing.name + " on " + named(panel) + ":");
            for (const int side : {16, 22, 24}) {
                const int idle = standingOut(drawing.draw(false, side, 1), panel);
                const int connected = standingOut(drawing.draw(true, side, 1), panel);
                line += QStringLiteral("  %1 px %2 -> %3 (%4)")
                            .arg(side)
                            .arg(idle)
                            .arg(connected)
                            .arg(double(connected) / std::max(1, idle), 0, 'f', 2);
            }
            table.write(line.toUtf8() + '\n');
        }
    }
    table.close();

    EXPECT_TRUE(twoTonesSheet.image().save(rendersPath(QStringLiteral("tray-bolts-16-22.png"))));
    EXPECT_TRUE(inks.image().save(rendersPath(QStringLiteral("tray-bolts-one-ink.png"))));
    EXPECT_TRUE(files.image().save(rendersPath(QStringLiteral("tray-bolts-theme-files.png"))));
    EXPECT_TRUE(sizes.save(rendersPath(QStringLiteral("tray-bolts-every-size.png"))));
    EXPECT_TRUE(large.save(rendersPath(QStringLiteral("tray-bolts-256.png"))));
}

}  // namespace
}  // namespace orvanta
