#include "app/Qt/Tray/StatusNotifierItem.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>

#include <cstddef>
#include <string>
#include <vector>

#include "app/MCPServerStatusModel.h"
#include "app/Qt/Tray/TrayIconTheme.h"
#include "platform/Log.h"

#include "tests/app/Qt/Tray/OffscreenApplication.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

std::vector<QByteArray> pixels(const notifier::IconPixmaps& pixmaps) {
    std::vector<QByteArray> all;
    for (const auto& pixmap : pixmaps) {
        all.push_back(pixmap.argb);
    }
    return all;
}

class StatusNotifierItemTest : public testing::Test {
protected:
    static void SetUpTestSuite() { startOffscreenApplication(); }

    // An item on no bus: a host's reads are its property readers, its
    // signals are counted by name.
    std::unique_ptr<StatusNotifierItem> makeItem(const QString& iconThemePath) {
        auto item = std::make_unique<StatusNotifierItem>(QDBusConnection(QStringLiteral("no bus")),
                                                         StatusNotifierItem::Commands{}, iconThemePath);
        QObject::connect(item.get(), &StatusNotifierItem::NewIcon, [this] { heard_.emplace_back("NewIcon"); });
        QObject::connect(item.get(), &StatusNotifierItem::NewToolTip, [this] { heard_.emplace_back("NewToolTip"); });
        return item;
    }

    void show(StatusNotifierItem& item) {
        heard_.clear();
        item.setMenu(statusMenu(model_, "1.0.0 (1)"));
    }

    const platform::LogCapture quiet_;  // the item says it cannot be offered on no bus
    MCPServerStatusModel model_;
    std::vector<std::string> heard_;
};

// A host looks the bolt up by name in the program's theme, which it can
// recolour, and reads what the icon says; both follow the companion.
TEST_F(StatusNotifierItemTest, NamesTheBoltFromTheProgramsThemeAndSaysWhatItShows) {
    const testing_support::TemporaryFolder folder;
    const QString theme = QDir(QString::fromStdString(folder.path().string())).filePath(QStringLiteral("icons"));
    ASSERT_TRUE(writeStatusIconTheme(theme));
    const auto item = makeItem(theme);
    const struct {
        const char* name;
        std::int64_t connections;
        std::string symbol;
        QString description;
        std::vector<std::string> heard;
    } steps[] = {
        {"idle", 0, "bolt", QStringLiteral("OrvantaMCPServer: Idle"), {"NewIcon", "NewToolTip"}},
        {"connected", 2, "bolt.fill", QStringLiteral("OrvantaMCPServer: Connected (2)"), {"NewIcon", "NewToolTip"}},
        {"one more", 3, "bolt.fill", QStringLiteral("OrvantaMCPServer: Connected (3)"), {"NewIcon", "NewToolTip"}},
        {"nothing new", 3, "bolt.fill", QStringLiteral("OrvantaMCPServer: Connected (3)"), {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        model_.setActiveConnections(step.connections);
        show(*item);
        EXPECT_EQ(item->iconThemePath(), theme);
        EXPECT_EQ(item->iconName(), statusIconName(step.symbol));
        EXPECT_TRUE(item->iconName().endsWith(QStringLiteral("-symbolic")));
        EXPECT_TRUE(QFileInfo(QDir(theme).filePath(statusIconFile(step.symbol))).isFile()) << "the name is found there";
        EXPECT_EQ(pixels(item->iconPixmap()), pixels(StatusNotifierItem::pixmapsOf(step.symbol))) << "the pictures stay";
        EXPECT_EQ(item->iconAccessibleDesc(), step.description);
        EXPECT_EQ(item->toolTip().title, step.description);
        EXPECT_EQ(heard_, step.heard);
    }
}

// Without the theme a name would be looked up elsewhere, and another drawing
// or none found: the host gets the pictures alone.
TEST_F(StatusNotifierItemTest, WithoutTheProgramsThemeNamesNoIcon) {
    const auto item = makeItem(QString());
    show(*item);
    EXPECT_EQ(item->iconName(), QString());
    EXPECT_EQ(item->iconThemePath(), QString());
    EXPECT_FALSE(item->iconPixmap().isEmpty());
    EXPECT_EQ(item->iconAccessibleDesc(), QStringLiteral("OrvantaMCPServer: Idle"));
}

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
