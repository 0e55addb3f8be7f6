/*
 * Tests CollapsibleCard and its header row, mostly on a shown window driven by QTest clicks and
 * key presses. Each toggle at once changes isExpanded, the visibility of the folded content and
 * the accessible state. The chevron turns by animation (90 expanded, 0 collapsed), so the tests
 * poll until it settles. Other tests cover header and chevron geometry against the first text
 * baseline, the pixels of the drawn chevron, the keyboard focus ring, the spring curve, and
 * localised accessibility texts. The rest save preview images.
 */
#include "OrvantaDesign/CardGroup.h"
#include "OrvantaDesign/CollapsibleCard.h"
#include "OrvantaDesign/CollapsibleCardHeader.h"
#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/DesignCornerRadius.h"
#include "OrvantaDesign/DesignSpacing.h"
#include "OrvantaDesign/DesignFont.h"
#include "OrvantaDesign/PreviewTraits.h"
#include "OrvantaDesign/SpringAnimation.h"
#include "OrvantaDesign/SymbolView.h"
#include "OrvantaDesign/TokenLabel.h"
#include "RenderOutput.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace orvanta::design {
namespace {

QLabel* text(const char* value)
{
    // Unparented label made from UTF-8 text.
    auto* label = new QLabel(QString::fromUtf8(value));
    return label;
}

// Bundles the three accessible facts so one comparison checks them together. PrintTo makes gtest
// print a mismatch as {value, hint, expanded}.
struct Described {
    QString value;
    QString hint;
    bool expanded;
    friend bool operator==(const Described&, const Described&) = default;
    friend void PrintTo(const Described& described, std::ostream* out)
    {
        *out << '{' << described.value.toStdString() << ", " << described.hint.toStdString() << ", "
             << described.expanded << '}';
    }
};

Described describe(CollapsibleCard& card)
{
    // Expects a non-null interface for the header button; the dereferences below do not check for
    // one.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(card.headerButton());
    return {accessible->text(QAccessible::Value), accessible->text(QAccessible::Description),
            bool(accessible->state().expanded)};
}

bool settles(const SymbolView* chevron, double rotation)
{
    // qWaitFor keeps processing events, so the animation advances, until the rotation equals the
    // target exactly or 3000 ms pass.
    return QTest::qWaitFor([&] { return chevron->rotation() == rotation; }, 3000);
}

TEST(CollapsibleCardTests, TapOnTheEmptySpaceOfTheHeaderRowToggles)
{
    auto* header = text("Build settings");
    // Starts expanded, with radius 12, padding 16, an object name, the header widget and the
    // folded content.
    CollapsibleCard card(true, 12, 16, QString("settings.header"), header, text("Folded content"));
    card.setLocale(QLocale(QLocale::English));  // not the machine's
    card.resize(360, 120);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));

    EXPECT_TRUE(card.foldedContent()->isVisible());
    // Read without waiting, so the initial state takes its final rotation immediately, with no
    // animation.
    EXPECT_EQ(card.headerButton()->chevron()->rotation(), 90);  // pointing down
    EXPECT_EQ(describe(card), (Described{"Expanded", "Double-tap to collapse", true}));
    EXPECT_EQ(card.headerButton()->objectName(), "settings.header");

    // The gap between the end of the header's text and the chevron belongs
    // to the row.
    CollapsibleCardHeader* row = card.headerButton();
    // End of the visible text: the label's x plus the advance of its text. This assumes
    // left-aligned text.
    const int textEnd = header->x() + header->fontMetrics().horizontalAdvance(header->text());
    // Midpoint of the empty gap: text ending at 100 and a chevron at 300 give a click at x = 200.
    const int gapX = (textEnd + row->chevron()->geometry().left()) / 2;
    // A gap over 20 pixels guarantees the click lands on empty row space, not on text or chevron.
    ASSERT_GT(row->chevron()->geometry().left() - textEnd, 20);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(gapX, row->height() / 2));

    // Expansion state and visibility change synchronously on the click; only the chevron needs
    // settles.
    EXPECT_FALSE(card.isExpanded());
    EXPECT_FALSE(card.foldedContent()->isVisible());
    EXPECT_EQ(describe(card), (Described{"Collapsed", "Double-tap to expand", false}));
    EXPECT_TRUE(settles(row->chevron(), 0));

    // x = 2 lies over the header text itself, which also toggles the row.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(2, row->height() / 2));
    EXPECT_TRUE(card.isExpanded());
    EXPECT_TRUE(card.foldedContent()->isVisible());
    EXPECT_TRUE(settles(row->chevron(), 90));
}

// The header takes the row's width; the chevron ends the row, on the
// header's first text baseline, however many lines the header has.
TEST(CollapsibleCardTests, HeaderTakesTheRowAndTheChevronSitsOnItsFirstBaseline)
{
    auto* twoLines = new QWidget;
    auto* lines = new QVBoxLayout(twoLines);
    lines->setContentsMargins(0, 6, 0, 0);
    lines->addWidget(text("Nightly build"));
    lines->addWidget(text("Runs every night at two"));
    const std::vector<QWidget*> headers{text("Build settings"), text("Release\nnotes"), twoLines};
    for (QWidget* header : headers) {
        // std::nullopt gives the card no identifier; the second header's text has an explicit line
        // break.
        CollapsibleCard card(true, 12, 16, std::nullopt, header, text("Folded content"));
        card.resize(360, 200);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        const CollapsibleCardHeader* row = card.headerButton();
        const SymbolView* chevron = row->chevron();
        // Card width 360 minus 16 padding on each side.
        EXPECT_EQ(row->width(), 328);
        // The header takes the full row height and the width left after an 8-pixel gap and the
        // chevron.
        EXPECT_EQ(header->geometry(), QRect(0, 0, 328 - 8 - chevron->width(), row->height()));
        // QRect::right() is width − 1, so the chevron ends on the row's last pixel column.
        EXPECT_EQ(chevron->geometry().right(), row->width() - 1);

        const QFontMetrics caption(DesignFont::caption.resolve(&card));
        const int baseline = header->y() + firstTextBaseline(header);
        // Uses the first QLabel inside the header, or the header itself when it is a label.
        const QFontMetrics first(header->findChildren<QLabel*>().value(0, qobject_cast<QLabel*>(header))->font());
        // The first baseline should sit one ascent down, plus the 6-pixel top margin in the
        // two-label header; 2 pixels of tolerance.
        EXPECT_NEAR(baseline, first.ascent() + (header == twoLines ? 6 : 0), 2);
        // Centring on the capitals: for a box at top 0 and 12 high, center().y() is 5 while the
        // true centre is 5.5, hence the +0.5.
        EXPECT_NEAR(chevron->geometry().center().y() + 0.5, baseline - caption.capHeight() / 2.0, 1.0);
        // Only rows taller than two lines need the chevron clearly above the middle, where a
        // centred chevron would differ from a first-line one.
        if (row->height() > 2 * first.height()) {
            EXPECT_LT(chevron->geometry().center().y(), row->height() / 2 - 4);  // not centred on the row
        }
    }
}

// A header whose text grows a line gets a taller row; the chevron stays on
// the first line.
TEST(CollapsibleCardTests, HeaderThatGrowsALineKeepsTheChevronOnTheFirst)
{
    auto* header = text("Build settings");
    // Starts collapsed, so the row height reflects the header alone.
    CollapsibleCard card(false, 12, 16, std::nullopt, header, text("Folded content"));
    card.resize(360, 120);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    const CollapsibleCardHeader* row = card.headerButton();
    const int oneLine = row->height();
    const int chevronTop = row->chevron()->y();

    // The new line changes the label's size hint; relayout happens in the event loop, hence the
    // wait.
    header->setText("Build settings\nfor every branch");
    // More than 8 pixels taller stands for one added line.
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->height() > oneLine + 8; }, 3000));
    EXPECT_NEAR(row->chevron()->y(), chevronTop, 1);
}

// The chevron is drawn as a caption-sized symbol in the secondary text
// colour: as tall as the caption's capitals at least, with a visible line.
TEST(CollapsibleCardTests, ChevronIsDrawnAtCaptionSizeInSecondaryText)
{
    CollapsibleCard card(false, 12, 16, std::nullopt, text("Header"), text("Content"));
    // Rendered 360 wide; the height comes from the card.
    const QImage image = renderPreview(card, {PreviewTrait::lightMode()}, {360, 0});
    const SymbolView* chevron = card.headerButton()->chevron();
    const QFontMetrics caption(DesignFont::caption.resolve(&card));
    // The chevron's box is as wide as the caption font is tall.
    EXPECT_EQ(chevron->width(), caption.height());

    // Maps the chevron box into the card's coordinates so it can index the rendered image.
    const QRect box(chevron->mapTo(&card, QPoint()), chevron->size());
    const QRgb paper = DesignColor::Background::elevated.resolve(ColorScheme::light).rgb();
    QRect ink;
    int darkest = 255;
    QRgb darkestColour = paper;
    int widestRun = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        int run = 0;
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Two thresholds: grey below 200 counts toward a solid stroke run, and grey below 245
            // widens the ink bounds to take in anti-aliased fringe.
            const bool inked = qGray(pixel) < 200;
            // Length of the current horizontal run of inked pixels; any lighter pixel resets it.
            run = inked ? run + 1 : 0;
            widestRun = std::max(widestRun, run);
            if (qGray(pixel) < 245) {
                // The rectangle starts empty, so the first union gives just that pixel and later
                // ones grow the bounding box.
                ink |= QRect(x, y, 1, 1);
            }
            if (qGray(pixel) < darkest) {
                darkest = qGray(pixel);
                darkestColour = pixel;
            }
        }
    }
    EXPECT_GE(ink.height(), caption.capHeight());
    EXPECT_GE(ink.width(), caption.capHeight() / 2);
    // A run of at least 2 pixels means the line is not a hairline.
    EXPECT_GE(widestRun, 2);
    // The darkest pixel must be exactly the secondary text colour, so some pixels of the stroke
    // have full coverage.
    EXPECT_EQ(QColor(darkestColour), DesignColor::Text::secondary.resolve(ColorScheme::light));
}

TEST(CollapsibleCardTests, StartsCollapsedWithoutIdentifierAndFollowsTheLocale)
{
    CollapsibleCard card(false, 8, 8, std::nullopt, text("Header"), text("Content"));
    card.setLocale(QLocale(QLocale::English));  // not the machine's
    card.show();
    EXPECT_FALSE(card.foldedContent()->isVisible());
    EXPECT_EQ(card.headerButton()->chevron()->rotation(), 0);
    // With no identifier the header keeps an empty object name.
    EXPECT_EQ(card.headerButton()->objectName(), "");
    EXPECT_EQ(describe(card), (Described{"Collapsed", "Double-tap to expand", false}));

    // Changing the locale on a live card updates the accessible texts with no rebuild.
    card.setLocale(QLocale(QLocale::German));
    EXPECT_EQ(describe(card), (Described{"Eingeklappt", "Doppeltippen zum Ausklappen", false}));
    // The accessibility press action toggles the card just as a click does.
    QAccessible::queryAccessibleInterface(card.headerButton())->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    EXPECT_EQ(describe(card), (Described{"Ausgeklappt", "Doppeltippen zum Einklappen", true}));
}

TEST(CollapsibleCardTests, TitleFormIsAlwaysTwelveAndSixteen)
{
    // The title form takes a title, an expanded flag, an identifier and content; radius and
    // padding are fixed at 12 and 16.
    CollapsibleCard card(LocalizedString("Recent runs"), true, std::nullopt, text("Content"));
    EXPECT_EQ(card.modifier(), (CardModifier{CardStyle::solid, 12, 16}));
    const auto* title = card.headerButton()->findChild<TokenLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Recent runs");
    // The title label is semibold.
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
}

TEST(CollapsibleCardTests, SpringStartsAtRestSettlesAndBarelyOvershoots)
{
    EXPECT_DOUBLE_EQ(springProgress(0), 0);
    // Progress runs from 0 at normalised time 0 to exactly 1 at time 1.
    EXPECT_DOUBLE_EQ(springProgress(1), 1);
    EXPECT_NEAR(springProgress(0.999), 1, 1e-3);  // settled before the curve ends
    double peak = 0;
    // 1001 samples give the peak of the overshoot.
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

// The keyboard user sees where the focus is: a 2-pixel ring in the accent
// colour along the card's rounded edge, only while the focus came from the
// keyboard; Space and Return toggle the card from there.
TEST(CollapsibleCardTests, KeyboardFocusShowsARingAndSpaceOrReturnToggles)
{
    CollapsibleCard card(false, 12, 16, QString("focus"), text("Header"), text("Content"));
    card.resize(320, 120);
    card.show();
    // Focus needs an active window, so the test waits for activation before testing focus.
    card.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
    CollapsibleCardHeader* header = card.headerButton();
    const QColor accent = DesignColor::accent.resolve(&card);
    // Along the middle of each edge, where the ring runs straight, and in
    // the corner, which it rounds off like the card.
    auto ringAt = [&](const QImage& image) {
        const int midX = image.width() / 2;
        const int midY = image.height() / 2;
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        std::vector<bool> onRing;
        for (const QPoint& point : {QPoint(midX, 0), QPoint(midX, 1), QPoint(0, midY), QPoint(1, midY),
                                    QPoint(right, midY), QPoint(midX, bottom), QPoint(1, 1)}) {
            // Exact colour match, so anti-aliased pixels do not count as ring.
            onRing.push_back(QColor(image.pixel(point)) == accent);
        }
        return onRing;
    };
    const std::vector<bool> straightEdges = {true, true, true, true, true, true, false};
    const std::vector<bool> noRing(straightEdges.size(), false);

    // Clearing focus first gives a ring-free baseline image.
    header->clearFocus();
    const QImage unfocused = card.grab().toImage();
    EXPECT_EQ(ringAt(unfocused), noRing);

    // TabFocusReason makes the focus count as coming from the keyboard.
    header->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(header->hasFocus());
    const QImage focused = card.grab().toImage();
    EXPECT_EQ(ringAt(focused), straightEdges);
    EXPECT_NE(focused, unfocused);
    EXPECT_TRUE(renders::save(focused, "collapsible-focused.png"));

    // Space, Return and keypad Enter each toggle in turn: expanded, collapsed, expanded.
    QTest::keyClick(header, Qt::Key_Space);
    EXPECT_TRUE(card.isExpanded());
    QTest::keyClick(header, Qt::Key_Return);
    EXPECT_FALSE(card.isExpanded());
    QTest::keyClick(header, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(card.isExpanded());
    EXPECT_EQ(ringAt(card.grab().toImage()), straightEdges);  // the taller card keeps it

    header->clearFocus();
    EXPECT_EQ(ringAt(card.grab().toImage()), noRing);

    // A click gives the header the focus but no mark: the pointer shows
    // where the user is.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(2, header->height() / 2));
    EXPECT_FALSE(card.isExpanded());
    ASSERT_TRUE(header->hasFocus());
    EXPECT_EQ(ringAt(card.grab().toImage()), noRing);
}

TEST(CollapsibleCardTests, RendersForAPerson)
{
    for (const auto& [scheme, file] : {std::pair{PreviewTrait::lightMode(), "collapsible-light.png"},
                                       std::pair{PreviewTrait::darkMode(), "collapsible-dark.png"}}) {
        auto* content = new TokenLabel(DesignFont::callout, DesignColor::Text::secondary);
        content->setText("Workflows, runs and their actions fold away under the header.");
        content->setWordWrap(true);
        // The title form with wrapping content, expanded, and below it a collapsed one over an
        // empty widget.
        CollapsibleCard open(LocalizedString("Expanded card"), true, QString("open"), content);
        EXPECT_TRUE(renders::save(renderPreview(open, {scheme}, {320, 0}), QString("open-") + file));
        CollapsibleCard closed(LocalizedString("Collapsed card"), false, QString("closed"), new QWidget);
        EXPECT_TRUE(renders::save(renderPreview(closed, {scheme}, {320, 0}), QString("closed-") + file));
    }
}

// A group as a page shows it: a glass card over a collapsible card, which
// takes the group's width, expanded and folded, in both schemes.
TEST(CollapsibleCardTests, RendersACardGroupForAPerson)
{
    for (const auto& [scheme, file] : {std::pair{PreviewTrait::lightMode(), "group-light.png"},
                                       std::pair{PreviewTrait::darkMode(), "group-dark.png"}}) {
        auto* glassText = new TokenLabel(DesignFont::body, DesignColor::Text::primary);
        glassText->setText("Connected to the companion");
        auto* content = new TokenLabel(DesignFont::callout, DesignColor::Text::secondary);
        content->setText("Workflows, runs and their actions fold away under the header.");
        content->setWordWrap(true);
        auto* twoLines = new QWidget;
        auto* lines = new QVBoxLayout(twoLines);
        lines->setContentsMargins(0, 0, 0, 0);
        auto* title = new TokenLabel(DesignFont::headline, DesignColor::Text::primary);
        title->setText("Nightly build");
        auto* subtitle = new TokenLabel(DesignFont::footnote, DesignColor::Text::secondary);
        subtitle->setText("Runs every night at two");
        lines->addWidget(title);
        lines->addWidget(subtitle);
        CardGroup group(DesignSpacing::medium,
                        {card(glassText, CardStyle::glass, DesignCornerRadius::large, DesignSpacing::medium),
                         new CollapsibleCard(LocalizedString("Recent runs"), true, QString("runs"), content),
                         new CollapsibleCard(false, DesignCornerRadius::large, DesignSpacing::medium,
                                             QString("nightly"), twoLines, new QWidget)});
        group.setContentsMargins(16, 16, 16, 16);
        // Rendered 392 wide with 16-pixel margins, leaving 360 for each card.
        const QImage image = renderPreview(group, {scheme}, {392, 0});
        for (const auto* collapsible : group.findChildren<CollapsibleCard*>()) {
            // Each collapsible card must stretch to the group's full inner width.
            EXPECT_EQ(collapsible->width(), 360);
        }
        EXPECT_TRUE(renders::save(image, file));
    }
}

}  // namespace
}  // namespace orvanta::design
