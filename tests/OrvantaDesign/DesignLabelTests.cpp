/*
 * Checks that a DesignLabel shows a plain QString title unchanged, translates a bundle-localized
 * title for each locale set on it, and draws a dark-mode preview that is saved for a person to
 * look at.
 */
#include "OrvantaDesign/DesignLabel.h"
#include "OrvantaDesign/PreviewTraits.h"
#include "RenderOutput.h"

#include <gtest/gtest.h>

namespace orvanta::design {
namespace {

TEST(DesignLabelTests, PlainTitleIsShownVerbatimEvenWhenItIsAKey)
{
    // A plain string is never looked up, so the German locale leaves the title as "Expanded" even
    // though the bundle translates that key.
    DesignLabel label(QStringLiteral("Expanded"), DesignIcon::Selection::disclosure);
    label.setLocale(QLocale(QLocale::German));
    EXPECT_EQ(label.title(), "Expanded");
}

TEST(DesignLabelTests, LocalizedTitleFollowsTheLocale)
{
    // The same key built with inDesignBundle is translated again on each setLocale call.
    DesignLabel label(LocalizedString::inDesignBundle("Expanded"), DesignIcon::Selection::disclosure);
    label.setLocale(QLocale(QLocale::English));  // not the machine's
    EXPECT_EQ(label.title(), "Expanded");
    label.setLocale(QLocale(QLocale::German));
    EXPECT_EQ(label.title(), "Ausgeklappt");
    label.setLocale(QLocale(QLocale::French));
    EXPECT_EQ(label.title(), QString::fromUtf8("Développé"));
}

TEST(DesignLabelTests, RendersForAPerson)
{
    // Margins leave room around the icon and text in the saved picture.
    DesignLabel label(QStringLiteral("MCP server running"), DesignIcon::MCPServer::active);
    label.setContentsMargins(12, 12, 12, 12);
    EXPECT_TRUE(renders::save(renderPreview(label, {PreviewTrait::darkMode()}), "label-dark.png"));
}

}  // namespace
}  // namespace orvanta::design
