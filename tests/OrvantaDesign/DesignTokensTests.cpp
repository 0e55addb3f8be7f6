/*
 * Checks the design tokens against fixed tables. Corner radii and spacings have exact values. Each
 * colour token names its asset and resolves to distinct light and dark colours. Each font token
 * resolves to its style's base size, weight and face. The rest checks what PreviewTrait does when
 * applied to widgets: a type-size trait rescales only fonts that come from text styles, a
 * colour-scheme trait reaches child TokenLabels and updates their palettes when the preview is
 * rendered again, and a trait keeps the value it was made with until it is applied.
 */
#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/DesignCornerRadius.h"
#include "OrvantaDesign/DesignEnvironment.h"
#include "OrvantaDesign/DesignFont.h"
#include "OrvantaDesign/DesignSpacing.h"
#include "OrvantaDesign/PreviewTraits.h"
#include "OrvantaDesign/TokenLabel.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvanta::design {
namespace {

// How wide four narrow and four wide letters are drawn: equal in a
// monospaced face. Asked of the face itself, not of its spacing flag, which
// some monospaced faces do not carry.
std::pair<double, double> narrowAndWideRuns(const QFont& font)
{
    // Metrics come from the resolved font, so the widths are those of the face that was actually
    // chosen, not the one that was asked for.
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("WWWW"))};
}

// Each row pairs a token with the value it must equal; the row index in the failure message names
// the row that broke.
TEST(DesignTokensTests, RadiiAndSpacings)
{
    const std::pair<double, double> table[] = {
        {DesignCornerRadius::none, 0},      {DesignCornerRadius::small, 4},     {DesignCornerRadius::medium, 8},
        {DesignCornerRadius::large, 12},    {DesignCornerRadius::extraLarge, 20}, {DesignCornerRadius::full, 999},
        {DesignSpacing::extraSmall, 4},     {DesignSpacing::small, 8},          {DesignSpacing::medium, 16},
        {DesignSpacing::large, 24},         {DesignSpacing::extraLarge, 32},
    };
    for (std::size_t i = 0; i < std::size(table); ++i) {
        EXPECT_EQ(table[i].first, table[i].second) << "row " << i;
    }
}

// Every colour token must carry the asset name that the bundle is searched for, and must give two
// valid colours that differ between schemes.
TEST(DesignTokensTests, EveryColourTokenNamesItsAssetWithDistinctLightAndDark)
{
    const std::pair<DesignColorToken, const char*> table[] = {
        {DesignColor::Background::primary, "BackgroundPrimary"},
        {DesignColor::Background::secondary, "BackgroundSecondary"},
        {DesignColor::Background::elevated, "BackgroundElevated"}, {DesignColor::Text::primary, "TextPrimary"},
        {DesignColor::Text::secondary, "TextSecondary"}, {DesignColor::Text::tertiary, "TextTertiary"},
        {DesignColor::Status::success, "Success"}, {DesignColor::Status::warning, "Warning"},
        {DesignColor::Status::error, "Error"}, {DesignColor::Status::info, "Info"},
        {DesignColor::Syntax::keyword, "SyntaxKeyword"}, {DesignColor::Syntax::string, "SyntaxString"},
        {DesignColor::Syntax::comment, "SyntaxComment"}, {DesignColor::Syntax::number, "SyntaxNumber"},
        {DesignColor::accent, "Accent"}, {DesignColor::border, "Border"},
    };
    // An invalid colour here would mean the asset is missing in that scheme; equal light and dark
    // values would mean the scheme has no effect on this token.
    for (const auto& [token, asset] : table) {
        EXPECT_EQ(token.assetName, asset);
        const QColor light = token.resolve(ColorScheme::light);
        const QColor dark = token.resolve(ColorScheme::dark);
        EXPECT_TRUE(light.isValid() && dark.isValid()) << asset;
        EXPECT_NE(light, dark) << asset;
    }
}

// The table fixes each public font token to its style, its optional weight and its design, then
// checks how each one resolves.
TEST(DesignTokensTests, FontTable)
{
    struct Row {
        DesignFontToken token;
        DesignTextStyle style;
        std::optional<QFont::Weight> weight;
        DesignFontDesign design;
    };
    using enum DesignTextStyle;
    const auto standard = DesignFontDesign::standard;
    const auto mono = DesignFontDesign::monospaced;
    const Row table[] = {
        {DesignFont::largeTitle, largeTitle, QFont::Bold, standard},
        {DesignFont::title, title, QFont::DemiBold, standard},
        {DesignFont::title2, title2, QFont::DemiBold, standard},
        {DesignFont::title3, title3, QFont::Medium, standard},
        {DesignFont::headline, headline, QFont::DemiBold, standard},
        {DesignFont::body, body, std::nullopt, standard},
        {DesignFont::callout, callout, std::nullopt, standard},
        {DesignFont::subheadline, subheadline, std::nullopt, standard},
        {DesignFont::footnote, footnote, std::nullopt, standard},
        {DesignFont::caption, caption, std::nullopt, standard},
        {DesignFont::Mono::body, body, std::nullopt, mono},
        {DesignFont::Mono::callout, callout, std::nullopt, mono},
        {DesignFont::Mono::caption, caption, std::nullopt, mono},
    };
    for (const Row& row : table) {
        // Comparing to a freshly built token makes the whole token match the row, not just the
        // parts resolve exposes.
        EXPECT_EQ(row.token, (DesignFontToken{row.style, row.weight, row.design}));
        // DynamicTypeSize::large is treated as the unscaled size, so the point size must equal
        // basePointSize for the style.
        const QFont font = row.token.resolve(DynamicTypeSize::large);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), basePointSize(row.style));
        // A token without a weight resolves to QFont::Normal.
        EXPECT_EQ(font.weight(), row.weight.value_or(QFont::Normal));
        const auto [narrow, wide] = narrowAndWideRuns(font);
        if (row.design == mono) {
            // The family is printed so a failure names the face that the font lookup chose.
            EXPECT_DOUBLE_EQ(narrow, wide) << QFontInfo(font).family().toStdString();
        } else {
            EXPECT_LT(narrow, wide) << QFontInfo(font).family().toStdString();
        }
    }
    // Body and monospaced body differ in design only.
    const QFont plainBody = DesignFont::body.resolve(DynamicTypeSize::large);
    // The mono body is resolved at the same type size, so any difference between the two can only
    // come from the design.
    const QFont monoBody = DesignFont::Mono::body.resolve(DynamicTypeSize::large);
    EXPECT_EQ(plainBody.pointSizeF(), monoBody.pointSizeF());
    EXPECT_EQ(plainBody.weight(), monoBody.weight());
    // QFontInfo reports the family actually used, so this fails if no distinct monospace face was
    // found.
    EXPECT_NE(QFontInfo(plainBody).family(), QFontInfo(monoBody).family());
    // Run once more for each monospace face a desktop may choose, with that
    // face named here (tests/OrvantaDesign/CMakeLists.txt).
    if (const char* face = std::getenv("ORVANTA_TEST_MONOSPACE_FACE")) {
        // Only checked when the build names a face for this run; otherwise any monospace family
        // passes.
        EXPECT_EQ(QFontInfo(monoBody).family(), QString::fromUtf8(face));
    }
}

// A TokenLabel gets its font from a text style, while the QLabel has a fixed 13 pt font, so only
// the first may grow when the type size changes.
TEST(DesignTokensTests, LargerTypeSizeEnlargesTextStyleFontsOnly)
{
    QWidget preview;
    // Adding the widgets to a layout that is installed on preview makes preview their parent, so
    // they are deleted along with it.
    auto* styled = new TokenLabel(DesignFont::body, DesignColor::Text::primary);
    auto* fixed = new QLabel("fixed");
    QFont fixedFont = fixed->font();
    fixedFont.setPointSizeF(13);
    fixed->setFont(fixedFont);
    auto* column = new QVBoxLayout(&preview);
    column->addWidget(styled);
    column->addWidget(fixed);

    (void)renderPreview(preview, {PreviewTrait::accessibilitySize(DynamicTypeSize::large)});
    // The size read at large is the baseline that the accessibility5 size is scaled from.
    const double standard = styled->font().pointSizeF();
    (void)renderPreview(preview, {PreviewTrait::accessibilitySize(DynamicTypeSize::accessibility5)});
    // For example, if textScale(accessibility5) were 3.5 and the baseline 13 pt, the label would
    // have to be exactly 45.5 pt.
    EXPECT_DOUBLE_EQ(styled->font().pointSizeF(), standard * textScale(DynamicTypeSize::accessibility5));
    EXPECT_GT(styled->font().pointSizeF(), standard * 3);
    EXPECT_DOUBLE_EQ(fixed->font().pointSizeF(), 13);
    // The trait applied to the preview is readable from the child widget through dynamicTypeSize.
    EXPECT_EQ(dynamicTypeSize(styled), DynamicTypeSize::accessibility5);
    // The size trait changes nothing else.
    EXPECT_EQ(preview.property("orvantaColorScheme"), QVariant());
}

// The colour scheme is applied to the parent widget, yet the child TokenLabel must resolve its
// colours in the dark scheme.
TEST(DesignTokensTests, DarkModeResolvesDarkColours)
{
    QWidget preview;
    auto* label = new TokenLabel(DesignFont::body, DesignColor::Text::primary, &preview);
    (void)renderPreview(preview, {PreviewTrait::darkMode()});
    EXPECT_EQ(colorScheme(label), ColorScheme::dark);
    // Applying the scheme rewrites the label's WindowText palette entry with the token's dark
    // value.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), DesignColor::Text::primary.resolve(ColorScheme::dark));
    // A token resolved from a widget uses that widget's scheme, so the accent here is its dark
    // value.
    EXPECT_EQ(DesignColor::accent.resolve(label), QColor("#4DA3FF"));
    (void)renderPreview(preview, {PreviewTrait::lightMode()});
    // Rendering the same preview again with the light trait switches the palette back.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), DesignColor::Text::primary.resolve(ColorScheme::light));
}

// Both traits are made before either is applied, so a trait that read a shared or later value
// would give both widgets the same size.
TEST(DesignTokensTests, TraitsKeepTheValueTheyWereMadeFrom)
{
    const PreviewTrait small = PreviewTrait::accessibilitySize(DynamicTypeSize::xSmall);
    const PreviewTrait large = PreviewTrait::accessibilitySize(DynamicTypeSize::accessibility3);
    QWidget a;
    QWidget b;
    small.apply(&a);
    large.apply(&b);
    EXPECT_EQ(dynamicTypeSize(&a), DynamicTypeSize::xSmall);
    EXPECT_EQ(dynamicTypeSize(&b), DynamicTypeSize::accessibility3);
}

}  // namespace
}  // namespace orvanta::design
