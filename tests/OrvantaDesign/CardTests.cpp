/*
 * Tests Card and CardGroup by rendering them offscreen with renderPreview and checking the result.
 * Pixel checks compare the image against design colours resolved for the same scheme: the solid
 * outline and fill, a glass pane with no outline, and the pane's contrast with the page. Geometry
 * checks cover padding, the recorded modifier and how a group stacks its cards. One test checks
 * the accessibility tree. The last saves light and dark images for a person to look at.
 */
#include "OrvantaDesign/Card.h"
#include "OrvantaDesign/CardGroup.h"
#include "OrvantaDesign/ColorContrast.h"
#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/DesignCornerRadius.h"
#include "OrvantaDesign/DesignFont.h"
#include "OrvantaDesign/DesignSpacing.h"
#include "OrvantaDesign/PreviewTraits.h"
#include "OrvantaDesign/TokenLabel.h"
#include "RenderOutput.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace orvanta::design {
namespace {

// An empty, see-through block of content of a fixed size.
QWidget* block(int width, int height)
{
    // A fixed size makes the card's own size follow exactly from the content plus its padding.
    auto* content = new QWidget;
    content->setFixedSize(width, height);
    return content;
}

int channelDifference(QRgb a, QRgb b)
{
    // Largest gap over the three colour channels, ignoring alpha: (10,20,30) against (12,17,30)
    // gives max(2,3,0) = 3.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QImage renderCard(CardStyle style, double padding)
{
    // Rendered in light mode, so every expected colour below is resolved with ColorScheme::light.
    Card card(style, DesignCornerRadius::medium, padding, block(80, 40));
    return renderPreview(card, {PreviewTrait::lightMode()});
}

TEST(CardTests, SolidCardWithoutPaddingDrawsItsOutlineFlushWithTheContent)
{
    const QImage image = renderCard(CardStyle::solid, 0);
    // With zero padding the card is exactly its content, so the edges are columns 0 and 79 and
    // rows 0 and 39.
    ASSERT_EQ(image.size(), QSize(80, 40));
    const QRgb border = DesignColor::border.resolve(ColorScheme::light).rgb();
    const QRgb fill = DesignColor::Background::elevated.resolve(ColorScheme::light).rgb();
    // The 1-point line lies wholly inside the edge: the outermost pixels are
    // pure outline, the next ones pure fill.
    for (const QPoint& edge : {QPoint(40, 0), QPoint(40, 39), QPoint(0, 20), QPoint(79, 20)}) {
        // The points are the midpoints of the straight edges, away from the rounded corners where
        // anti-aliasing would mix outline and page.
        EXPECT_EQ(image.pixel(edge), border) << edge.x() << "," << edge.y();
    }
    for (const QPoint& inside : {QPoint(40, 1), QPoint(40, 38), QPoint(1, 20), QPoint(78, 20)}) {
        EXPECT_EQ(image.pixel(inside), fill) << inside.x() << "," << inside.y();
    }
}

TEST(CardTests, PaddingInsetsTheContent)
{
    Card card(CardStyle::solid, DesignCornerRadius::large, DesignSpacing::medium, block(80, 40));
    (void)renderPreview(card, {});
    // Padding goes on every side: 80 + 2·16 = 112 and 40 + 2·16 = 72, so this expects
    // DesignSpacing::medium to be 16.
    EXPECT_EQ(card.size(), QSize(80 + 32, 40 + 32));
    EXPECT_EQ(card.content()->geometry(), QRect(16, 16, 80, 40));
    // The modifier records style, radius and padding; the 12 is what this expectation takes
    // DesignCornerRadius::large to be.
    EXPECT_EQ(card.modifier(), (CardModifier{CardStyle::solid, 12, 16}));
}

TEST(CardTests, GlassCardDrawsNoOutline)
{
    const QImage image = renderCard(CardStyle::glass, 0);
    const QRgb border = DesignColor::border.resolve(ColorScheme::light).rgb();
    // Along the straight edges the pane only shades gently into its sheen; a
    // line would stand out against the pixels just inside.
    for (int x = 10; x < 70; ++x) {
        // The tolerance of 3 lets the sheen's gradient through. The ranges x 10–69 and y 8–31 stay
        // clear of the medium-radius corners.
        EXPECT_LE(channelDifference(image.pixel(x, 0), image.pixel(x, 1)), 3) << x;
        EXPECT_NE(image.pixel(x, 0), border) << x;
    }
    for (int y = 8; y < 32; ++y) {
        EXPECT_LE(channelDifference(image.pixel(0, y), image.pixel(1, y)), 3) << y;
    }
    const QRgb background = DesignColor::Background::primary.resolve(ColorScheme::light).rgb();
    // The centre pixel must differ from the page colour.
    EXPECT_NE(image.pixel(40, 20), background);  // but a pane is drawn
}

// A glass pane stands apart from the page by its tint, in both schemes, even
// along its top edge where the sheen is brightest.
TEST(CardTests, GlassPaneStandsApartFromThePage)
{
    for (const auto& [trait, scheme] : {std::pair{PreviewTrait::lightMode(), ColorScheme::light},
                                        std::pair{PreviewTrait::darkMode(), ColorScheme::dark}}) {
        Card card(CardStyle::glass, DesignCornerRadius::large, 0, block(200, 60));
        const QImage image = renderPreview(card, {trait});
        const QColor page = DesignColor::Background::primary.resolve(scheme);
        for (int x : {20, 100, 180}) {
            // Row 0 is the brightest part of the sheen and row 30 is mid-height; three columns
            // sample left, centre and right.
            EXPECT_GE(contrastRatio(image.pixelColor(x, 0), page), 1.3) << x;
            EXPECT_GE(contrastRatio(image.pixelColor(x, 30), page), 1.3) << x;
        }
    }
}

TEST(CardTests, CardIsOneGroupWhoseChildrenStayReachable)
{
    auto* content = new QWidget;
    auto* first = new QLabel("first", content);
    new QLabel("second", content);
    // Plain numbers are used here for the radius and padding instead of tokens.
    Card card(CardStyle::glass, 8, 8, content);
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&card);
    ASSERT_NE(group, nullptr);
    // The card is one Grouping node with the content widget as its only child, and the two labels
    // under it in creation order.
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(group->child(0)->childCount(), 2);
    EXPECT_EQ(group->child(0)->child(0)->object(), first);
}

TEST(CardTests, GroupStacksCardsCentredWithItsSpacing)
{
    CardGroup group(DesignSpacing::small, {card(block(120, 30), CardStyle::glass, 8, 0),
                                           card(block(60, 30), CardStyle::solid, 8, 0)});
    (void)renderPreview(group, {});
    const QList<Card*> cards = group.findChildren<Card*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cards.size(), 2);
    // Gap from the first card's bottom to the second's top; this expects DesignSpacing::small to
    // be 8.
    EXPECT_EQ(cards[1]->y() - (cards[0]->y() + cards[0]->height()), 8);
    // The cards are 120 and 60 wide, so equal centres mean the narrower one is centred.
    EXPECT_EQ(cards[0]->geometry().center().x(), cards[1]->geometry().center().x());
}

TEST(CardTests, RendersForAPerson)
{
    for (const auto& [scheme, file] : {std::pair{PreviewTrait::lightMode(), "cards-light.png"},
                                       std::pair{PreviewTrait::darkMode(), "cards-dark.png"}}) {
        auto* glassText = new TokenLabel(DesignFont::body, DesignColor::Text::primary);
        glassText->setText("A glass card");
        auto* solidText = new TokenLabel(DesignFont::body, DesignColor::Text::primary);
        solidText->setText("A solid card with its outline");
        CardGroup group(DesignSpacing::medium, {card(glassText, CardStyle::glass, DesignCornerRadius::large, 16),
                                                card(solidText, CardStyle::solid, DesignCornerRadius::large, 16)});
        group.setContentsMargins(24, 24, 24, 24);
        // renders::save reports success as a bool; the picture is rendered 320 wide.
        EXPECT_TRUE(renders::save(renderPreview(group, {scheme}, {320, 0}), file));
    }
}

}  // namespace
}  // namespace orvanta::design
