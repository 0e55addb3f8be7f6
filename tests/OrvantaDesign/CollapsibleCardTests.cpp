#include "OrvantaDesign/CollapsibleCard.h"
#include "OrvantaDesign/CollapsibleCardHeader.h"
#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/DesignFont.h"
#include "OrvantaDesign/PreviewTraits.h"
#include "OrvantaDesign/SpringAnimation.h"
#include "OrvantaDesign/SymbolView.h"
#include "OrvantaDesign/TokenLabel.h"
#include "RenderOutput.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvanta::design {
namespace {

QLabel* text(const char* value)
{
    auto* label = new QLabel(QString::fromUtf8(value));
    return label;
}

struct Described {
    QString value;
    QString hint;
    bool expanded;
    friend bool operator==(const Described&, const Described&) = default;
};

Described describe(CollapsibleCard& card)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(card.headerButton());
    return {accessible->text(QAccessible::Value), accessible->text(QAccessible::Description),
            bool(accessible->state().expanded)};
}

bool settles(const SymbolView* chevron, double rotation)
{
    return QTest::qWaitFor([&] { return chevron->rotation() == rotation; }, 3000);
}

TEST(CollapsibleCardTests, TapOnTheEmptySpaceOfTheHeaderRowToggles)
{
    auto* header = text("Build settings");
    CollapsibleCard card(true, 12, 16, QString("settings.header"), header, text("Folded content"));
    card.resize(360, 120);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));

    EXPECT_TRUE(card.foldedContent()->isVisible());
    EXPECT_EQ(card.headerButton()->chevron()->rotation(), 90);  // pointing down
    EXPECT_EQ(describe(card), (Described{"Expanded", "Double-tap to collapse", true}));
    EXPECT_EQ(card.headerButton()->objectName(), "settings.header");

    // The gap between the header's text and the chevron belongs to the row.
    CollapsibleCardHeader* row = card.headerButton();
    const int gapX = (header->geometry().right() + row->chevron()->geometry().left()) / 2;
    ASSERT_GT(row->chevron()->geometry().left() - header->geometry().right(), 20);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(gapX, row->height() / 2));

    EXPECT_FALSE(card.isExpanded());
    EXPECT_FALSE(card.foldedContent()->isVisible());
    EXPECT_EQ(describe(card), (Described{"Collapsed", "Double-tap to expand", false}));
    EXPECT_TRUE(settles(row->chevron(), 0));

    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(2, row->height() / 2));
    EXPECT_TRUE(card.isExpanded());
    EXPECT_TRUE(card.foldedContent()->isVisible());
    EXPECT_TRUE(settles(row->chevron(), 90));
}

TEST(CollapsibleCardTests, StartsCollapsedWithoutIdentifierAndFollowsTheLocale)
{
    CollapsibleCard card(false, 8, 8, std::nullopt, text("Header"), text("Content"));
    card.show();
    EXPECT_FALSE(card.foldedContent()->isVisible());
    EXPECT_EQ(card.headerButton()->chevron()->rotation(), 0);
    EXPECT_EQ(card.headerButton()->objectName(), "");
    EXPECT_EQ(describe(card), (Described{"Collapsed", "Double-tap to expand", false}));

    card.setLocale(QLocale(QLocale::German));
    EXPECT_EQ(describe(card), (Described{"Eingeklappt", "Doppeltippen zum Ausklappen", false}));
    QAccessible::queryAccessibleInterface(card.headerButton())->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    EXPECT_EQ(describe(card), (Described{"Ausgeklappt", "Doppeltippen zum Einklappen", true}));
}

TEST(CollapsibleCardTests, TitleFormIsAlwaysTwelveAndSixteen)
{
    CollapsibleCard card(LocalizedString("Recent runs"), true, std::nullopt, text("Content"));
    EXPECT_EQ(card.modifier(), (CardModifier{CardStyle::solid, 12, 16}));
    const auto* title = card.headerButton()->findChild<TokenLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Recent runs");
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
}

TEST(CollapsibleCardTests, SpringStartsAtRestSettlesAndBarelyOvershoots)
{
    EXPECT_DOUBLE_EQ(springProgress(0), 0);
    EXPECT_DOUBLE_EQ(springProgress(1), 1);
    EXPECT_NEAR(springProgress(0.999), 1, 1e-3);  // settled before the curve ends
    double peak = 0;
    for (int i = 0; i <= 1000; ++i) {
        peak = std::max(peak, springProgress(i / 1000.0));
    }
    EXPECT_GT(peak, 1.0);     // damping 0.85 still overshoots a little
    EXPECT_LT(peak, 1.01);
    // Half the response time in, most of the way there.
    const double halfResponse = 0.25 / std::chrono::duration<double>(springSettleTime).count();
    EXPECT_GT(springProgress(halfResponse), 0.6);
    EXPECT_LT(springProgress(halfResponse), 0.95);
}

TEST(CollapsibleCardTests, RendersForAPerson)
{
    for (const auto& [scheme, file] : {std::pair{PreviewTrait::lightMode(), "collapsible-light.png"},
                                       std::pair{PreviewTrait::darkMode(), "collapsible-dark.png"}}) {
        auto* content = new TokenLabel(DesignFont::callout, DesignColor::Text::secondary);
        content->setText("Workflows, runs and their actions fold away under the header.");
        content->setWordWrap(true);
        CollapsibleCard open(LocalizedString("Expanded card"), true, QString("open"), content);
        EXPECT_TRUE(renders::save(renderPreview(open, {scheme}, {320, 0}), QString("open-") + file));
        CollapsibleCard closed(LocalizedString("Collapsed card"), false, QString("closed"), new QWidget);
        EXPECT_TRUE(renders::save(renderPreview(closed, {scheme}, {320, 0}), QString("closed-") + file));
    }
}

}  // namespace
}  // namespace orvanta::design
