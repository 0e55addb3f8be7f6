#include "OrvantaDesign/DesignIcon.h"
#include "OrvantaDesign/DesignSymbol.h"
#include "RenderOutput.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta::design {
namespace {

QImage render(std::string_view name, int size, const QColor& color = Qt::black)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintDesignSymbol(painter, QRectF(0, 0, size, size), name, color);
    return image;
}

// Share of pixels the symbol covers at least half.
double coverage(const QImage& image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            covered += qAlpha(image.pixel(x, y)) >= 128 ? 1 : 0;
        }
    }
    return double(covered) / (image.width() * image.height());
}

// The colour of the most opaque pixel.
QColor inkOf(const QImage& image)
{
    QRgb best = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(best)) {
                best = image.pixel(x, y);
            }
        }
    }
    return QColor::fromRgba(best);
}

TEST(DesignSymbolTests, BoltsAreDrawnAtEveryTraySize)
{
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const QImage filled = designSymbolIcon("bolt.fill", Qt::white).pixmap(size, size).toImage();
        const QImage hollow = designSymbolIcon("bolt", Qt::white).pixmap(size, size).toImage();
        ASSERT_EQ(filled.size(), QSize(size, size));
        EXPECT_GT(coverage(filled), 0.15) << size;
        EXPECT_GT(coverage(hollow), 0.08) << size;
        EXPECT_EQ(inkOf(filled).rgb(), QColor(Qt::white).rgb()) << size;
        // Solid in the middle of the bolt; the outline is hollow there.
        const QPoint middle(size * 13 / 24, size * 13 / 24);
        EXPECT_EQ(qAlpha(filled.pixel(middle)), 255) << size;
        EXPECT_LT(qAlpha(hollow.pixel(middle)), 64) << size;
    }
}

TEST(DesignSymbolTests, HighDensityPixmapsAreDrawnAtFullResolution)
{
    const QIcon icon = DesignIcon::MCPServer::inactive.image(Qt::black);
    const QPixmap pixmap = icon.pixmap(QSize(22, 22), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(44, 44));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
    // Drawn at 44 px, not a 22 px drawing scaled up: the thin outline keeps
    // hard, fully covered pixels.
    const QImage image = pixmap.toImage();
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            opaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
        }
    }
    EXPECT_GT(opaque, 60);
}

TEST(DesignSymbolTests, PaletteIconFollowsTheTextColourWhenDrawn)
{
    const QPalette original = QApplication::palette();
    const QIcon icon = DesignIcon::MCPServer::active.image();
    for (const QColor& text : {QColor(20, 20, 20), QColor(240, 240, 240)}) {
        QPalette palette = original;
        palette.setColor(QPalette::WindowText, text);
        QApplication::setPalette(palette);
        EXPECT_EQ(inkOf(icon.pixmap(32, 32).toImage()).rgb(), text.rgb());
    }
    QApplication::setPalette(original);
}

TEST(DesignSymbolTests, UnknownNamesGetTheFallbackSymbol)
{
    EXPECT_TRUE(isDrawnDesignSymbol("bolt"));
    EXPECT_TRUE(isDrawnDesignSymbol("chevron.right"));
    EXPECT_FALSE(isDrawnDesignSymbol("no.such.symbol"));
    EXPECT_FALSE(isDrawnDesignSymbol(""));
    const QImage fallback = render("no.such.symbol", 32);
    EXPECT_GT(coverage(fallback), 0.05);
    EXPECT_EQ(render("", 32), fallback);
    EXPECT_NE(render("bolt", 32), fallback);
    EXPECT_FALSE(designSymbolIcon("no.such.symbol").isNull());
}

TEST(DesignSymbolTests, EmptyRectangleDrawsNothing)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintDesignSymbol(painter, QRectF(2, 2, 0, 6), "bolt", Qt::black);
    paintDesignSymbol(painter, QRectF(2, 2, -4, -4), "bolt", Qt::black);
    painter.end();
    EXPECT_EQ(coverage(image), 0);
}

// Every symbol of the catalogue has a drawing of its own: none falls back to
// the placeholder, each leaves ink at the smallest size, and no two names
// share one drawing.
TEST(DesignSymbolTests, EveryCatalogueSymbolIsDrawn)
{
    const QImage placeholder = render("no.such.symbol", 24);
    std::vector<std::pair<std::string_view, QImage>> drawn;
    for (const DesignIcon& icon : allDesignIcons) {
        const auto name = icon.systemName;
        EXPECT_TRUE(isDrawnDesignSymbol(name)) << name;
        const QImage image = render(name, 24);
        EXPECT_NE(image, placeholder) << name;
        EXPECT_GT(coverage(image), 0.06) << name;
        EXPECT_GT(coverage(render(name, 16)), 0.06) << name;
        for (const auto& [other, otherImage] : drawn) {
            EXPECT_TRUE(other == name || otherImage != image) << name << " is drawn as " << other;
        }
        drawn.emplace_back(name, image);
    }
}

// Each distinct symbol with its name at 16, 24, 32 and 48 px, dark on light
// and light on dark, for a person to read.
TEST(DesignSymbolTests, RendersTheNamedSymbolSheet)
{
    std::vector<std::string_view> names;
    for (const DesignIcon& icon : allDesignIcons) {
        if (std::find(names.begin(), names.end(), icon.systemName) == names.end()) {
            names.push_back(icon.systemName);
        }
    }
    constexpr int sizes[] = {16, 24, 32, 48};
    constexpr int rowHeight = 56;
    constexpr int nameWidth = 250;
    constexpr int half = nameWidth + 16 + 24 + 32 + 48 + 5 * 8;
    constexpr int perColumn = 24;
    const int columns = int((names.size() + perColumn - 1) / perColumn);
    QImage sheet(columns * half * 2, perColumn * rowHeight, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int left = int(i / perColumn) * half * 2;
        const int top = int(i % perColumn) * rowHeight;
        painter.fillRect(QRect(left + half, top, half, rowHeight), QColor(30, 30, 32));
        for (const auto& [origin, ink] :
             {std::pair{left, QColor(Qt::black)}, std::pair{left + half, QColor(Qt::white)}}) {
            painter.setPen(ink);
            painter.drawText(QRect(origin + 6, top, nameWidth, rowHeight), Qt::AlignVCenter,
                             QString::fromUtf8(names[i].data(), qsizetype(names[i].size())));
            int x = origin + nameWidth;
            for (int size : sizes) {
                paintDesignSymbol(painter, QRectF(x, top + (rowHeight - size) / 2, size, size), names[i], ink);
                x += size + 8;
            }
        }
    }
    painter.end();
    EXPECT_TRUE(renders::save(sheet, "symbol-names.png"));
}

// "lock" is the outline form: at 24 px its body is open inside, between
// walls that are there.
TEST(DesignSymbolTests, LockIsTheOutlineForm)
{
    const QImage lock = render("lock", 24);
    int inked = 0;
    for (int y = 13; y <= 19; ++y) {
        for (int x = 6; x <= 17; ++x) {
            inked += qAlpha(lock.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(inked, 0);
    for (const QPoint& wall : {QPoint(3, 16), QPoint(20, 16), QPoint(12, 21), QPoint(12, 11)}) {
        EXPECT_EQ(qAlpha(lock.pixel(wall)), 255) << wall.x() << ',' << wall.y();
    }
}

// Where a panel shows them at 16 px, the straight lines of these symbols
// cover whole pixels: most of their ink is in fully inked pixels; only
// rounded corners leave some half inked. (Their earlier drawings, on lines
// between pixels, kept 22 to 74 % of it there.)
TEST(DesignSymbolTests, SmallSymbolsKeepTheirLinesOnWholePixels)
{
    const std::pair<std::string_view, double> table[] = {
        {"hand.tap.fill", 0.65},
        {"hammer", 0.8},
        {"hammer.fill", 0.8},
    };
    for (const auto& [name, leastSharp] : table) {
        const QImage image = render(name, 16);
        double ink = 0;
        double solidInk = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                ink += alpha;
                solidInk += alpha == 255 ? alpha : 0;
            }
        }
        ASSERT_GT(ink, 0) << name;
        EXPECT_GE(solidInk / ink, leastSharp) << name;
    }
}

// The symbols that are hardest to read in a panel, at 16 px, each pixel
// enlarged 8 times so a person can judge every pixel; dark on light above,
// light on dark below.
TEST(DesignSymbolTests, RendersTheSmallSymbolSheet)
{
    constexpr std::string_view names[] = {"lock",   "lock.slash",  "hand.tap.fill",
                                          "hammer", "hammer.fill", "wrench.and.screwdriver.fill"};
    constexpr int size = 16;
    constexpr int zoom = 8;
    constexpr int cell = size * zoom + 72;
    constexpr int labelHeight = 24;
    QImage sheet(int(std::size(names)) * cell, 2 * (cell + labelHeight), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    const std::pair<QColor, QColor> schemes[] = {{Qt::black, Qt::white}, {Qt::white, QColor(30, 30, 32)}};
    for (int row = 0; row < 2; ++row) {
        const auto& [ink, paper] = schemes[row];
        const int top = row * (cell + labelHeight);
        painter.fillRect(QRect(0, top, sheet.width(), cell + labelHeight), paper);
        for (int i = 0; i < int(std::size(names)); ++i) {
            QImage pixels(size, size, QImage::Format_ARGB32_Premultiplied);
            pixels.fill(paper);
            QPainter small(&pixels);
            paintDesignSymbol(small, QRectF(0, 0, size, size), names[i], ink);
            small.end();
            painter.drawImage(i * cell + 36, top + 12, pixels.scaled(size * zoom, size * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation));
            painter.setPen(ink);
            painter.drawText(QRect(i * cell, top + cell - 8, cell, labelHeight), Qt::AlignCenter,
                             QString::fromUtf8(names[i].data(), qsizetype(names[i].size())));
        }
    }
    painter.end();
    EXPECT_TRUE(renders::save(sheet, "symbols-16px-8x.png"));
}

// One sheet of every catalogue icon (light and dark) and the bolts at tray
// sizes, for a person to look at.
TEST(DesignSymbolTests, RendersTheCatalogueSheet)
{
    constexpr int cell = 40;
    constexpr int columns = 12;
    const int rows = int((allDesignIcons.size() + columns - 1) / columns);
    QImage sheet(columns * cell * 2, rows * cell + 80, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.fillRect(QRect(columns * cell, 0, columns * cell, sheet.height()), QColor(30, 30, 32));
    for (std::size_t i = 0; i < allDesignIcons.size(); ++i) {
        const QRectF box((int(i) % columns) * cell + 8, (int(i) / columns) * cell + 8, 24, 24);
        const auto name = allDesignIcons[i].systemName;
        paintDesignSymbol(painter, box, name, isDrawnDesignSymbol(name) ? Qt::black : Qt::gray);
        paintDesignSymbol(painter, box.translated(columns * cell, 0), name, Qt::white);
    }
    int x = 8;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        const int y = rows * cell + 8;
        painter.drawPixmap(x, y, designSymbolIcon("bolt", Qt::black).pixmap(size, size));
        painter.drawPixmap(x + size + 4, y, designSymbolIcon("bolt.fill", Qt::black).pixmap(size, size));
        const int darkX = columns * cell + x;
        painter.drawPixmap(darkX, y, designSymbolIcon("bolt", Qt::white).pixmap(size, size));
        painter.drawPixmap(darkX + size + 4, y, designSymbolIcon("bolt.fill", Qt::white).pixmap(size, size));
        x += size * 2 + 12;
    }
    painter.end();
    EXPECT_TRUE(renders::save(sheet, "symbols.png"));
}

}  // namespace
}  // namespace orvanta::design
