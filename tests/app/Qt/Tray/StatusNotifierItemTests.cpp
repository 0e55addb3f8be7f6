#include "app/Qt/Tray/StatusNotifierItem.h"

#include <cstddef>
#include <vector>

#include "tests/app/Qt/Tray/OffscreenApplication.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

class StatusNotifierItemTest : public testing::Test {
protected:
    static void SetUpTestSuite() { startOffscreenApplication(); }
};

// Every size a panel asks for.
TEST_F(StatusNotifierItemTest, TheItemsPicturesComeInEverySizeAndTheTwoStatesDiffer) {
    const auto idle = StatusNotifierItem::pixmapsOf("bolt");
    const auto connected = StatusNotifierItem::pixmapsOf("bolt.fill");
    ASSERT_EQ(idle.size(), 6);
    for (int i = 0; i < idle.size(); ++i) {
        const int side = std::vector<int>{16, 22, 24, 32, 48, 64}[static_cast<std::size_t>(i)];
        EXPECT_EQ(idle[i].width, side);
        EXPECT_EQ(idle[i].height, side);
        EXPECT_EQ(idle[i].argb.size(), side * side * 4);
        EXPECT_NE(idle[i].argb, connected[i].argb);
    }
}

}  // namespace
}  // namespace orvanta
