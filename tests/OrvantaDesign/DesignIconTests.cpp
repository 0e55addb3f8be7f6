/*
 * Checks the allDesignIcons catalogue against the 95 expected symbol names in order and pins named
 * constants to their positions. It also checks that icons naming the same symbol compare and hash
 * as equal wherever they stand.
 */
#include "OrvantaDesign/DesignIcon.h"

#include <gtest/gtest.h>

#include <string_view>
#include <unordered_set>

namespace orvanta::design {
namespace {

// The catalogue in its published order; positions in the tests count from 1.
constexpr std::string_view expectedNames[] = {
    "arrow.triangle.2.circlepath", "clock.fill", "checkmark.circle.fill", "xmark.octagon.fill",
    "exclamationmark.triangle.fill", "stop.circle.fill", "forward.end.alt.fill", "questionmark.circle.fill",
    "checkmark.circle.fill", "xmark.octagon.fill", "exclamationmark.triangle.fill", "minus.circle.fill",
    "questionmark.circle.fill", "circle", "xmark.octagon.fill", "exclamationmark.triangle.fill",
    "exclamationmark.triangle.fill", "xmark.octagon.fill", "circle", "app.grid", "clock.arrow.circlepath", "star",
    "gearshape", "magnifyingglass", "plus", "trash", "xmark", "square.and.pencil", "play.fill", "arrow.clockwise",
    "square.and.arrow.up", "arrow.up.right.square", "arrow.up.right", "arrow.up.forward.app",
    "line.3.horizontal.decrease.circle", "checkmark", "arrow.up.arrow.down.circle", "arrow.down.circle",
    "doc.badge.plus", "questionmark.circle", "checkmark", "checkmark.circle.fill", "circle", "chevron.right",
    "star.fill", "star", "person.badge.key", "person.badge.key.fill", "person.badge.minus",
    "person.crop.circle.fill", "lock", "lock.circle", "lock.shield", "lock.slash", "checkmark.circle.fill",
    "pause.circle.fill", "hammer.fill", "clock.fill", "arrow.triangle.branch", "tag.fill", "arrow.triangle.pull",
    "calendar.badge.clock", "hand.tap.fill", "info.circle.fill", "wrench.and.screwdriver.fill", "checklist",
    "bolt.fill", "testtube.2", "iphone", "trash.fill", "square.stack.3d.up", "xmark.octagon.fill", "hammer.fill",
    "magnifyingglass", "testtube.2", "archivebox.fill", "questionmark.circle.fill", "exclamationmark.triangle",
    "exclamationmark.triangle.fill", "info.circle.fill", "magnifyingglass", "sparkle.magnifyingglass",
    "apple.intelligence", "sparkles", "bolt.fill", "bolt.badge.clock", "bolt", "bolt.fill", "bolt", "network",
    "puzzlepiece.extension", "hammer.fill", "hammer", "app.grid", "cloud.fill",
};

// 1-based access; using at() makes an out-of-range position throw std::out_of_range instead of
// reading past the end.
DesignIcon at(std::size_t position) { return allDesignIcons.at(position - 1); }

TEST(DesignIconTests, CatalogueHoldsEveryIconInOrder)
{
    // Compile-time check: a catalogue of a different length fails to build, before any name is
    // compared.
    static_assert(std::size(expectedNames) == allDesignIcons.size());
    for (std::size_t i = 0; i < allDesignIcons.size(); ++i) {
        // The message reports the 1-based position of a mismatch.
        EXPECT_EQ(allDesignIcons[i].systemName, expectedNames[i]) << "position " << i + 1;
    }
}

TEST(DesignIconTests, TrayIconsAreTheEightyEighthAndEightyNinth)
{
    // static_assert needs these constants and their names to be constant expressions.
    static_assert(DesignIcon::MCPServer::active.systemName == "bolt.fill");
    static_assert(DesignIcon::MCPServer::inactive.systemName == "bolt");
    // Positions 88 and 89 hold the names of the active and inactive constants.
    EXPECT_EQ(at(88), DesignIcon::MCPServer::active);
    EXPECT_EQ(at(89), DesignIcon::MCPServer::inactive);
    EXPECT_EQ(at(44), DesignIcon::Selection::disclosure);
    EXPECT_EQ(at(44).systemName, "chevron.right");
}

TEST(DesignIconTests, IconsNamingOneSymbolAreEqualWhereverTheyStand)
{
    // Positions 9, 42 and 55 hold the same name as position 3. Equal icons must also hash equally
    // to be usable in unordered containers.
    for (std::size_t position : {9, 42, 55}) {
        EXPECT_EQ(at(position), at(3)) << position;
        EXPECT_EQ(std::hash<DesignIcon>{}(at(position)), std::hash<DesignIcon>{}(at(3)));
    }
    // Position 85 holds the same name as position 88, so it too equals the active constant.
    EXPECT_EQ(at(85), DesignIcon::MCPServer::active);
    EXPECT_EQ(at(87), DesignIcon::MCPServer::inactive);
    EXPECT_NE(DesignIcon::MCPServer::active, DesignIcon::MCPServer::inactive);
    // An icon built from a bare name equals the constant with that name.
    EXPECT_EQ(DesignIcon(std::string_view("bolt")), DesignIcon::MCPServer::inactive);

    // Deduplicating icons gives as many entries as deduplicating names, so the catalogue holds no
    // two equal icons with different names and no two unequal ones with the same name.
    const std::unordered_set<DesignIcon> distinct(allDesignIcons.begin(), allDesignIcons.end());
    const std::unordered_set<std::string_view> distinctNames(std::begin(expectedNames), std::end(expectedNames));
    EXPECT_EQ(distinct.size(), distinctNames.size());
}

}  // namespace
}  // namespace orvanta::design
