/*
 * Drives the tray's exported menu the way a menu host would: its layout, property and event
 * methods are called directly with no bus, and the layout and property signals it sends are
 * recorded. show() rebuilds the menu from the status model. The tests check that a change of text
 * keeps the revision and sends only the changed row's properties, that a row appearing raises the
 * revision while the other rows keep their ids, and that clicks run commands only once the event
 * loop turns.
 */
#include "app/Qt/Tray/StatusNotifierMenu.h"

#include <QApplication>

#include <string>
#include <vector>

#include "app/MCPServerStatusModel.h"

#include "tests/app/Qt/Tray/OffscreenApplication.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The menu as a host reads it, without a bus: the calls a host makes, made
// directly, and the signals it would hear, recorded.
class StatusNotifierMenuTest : public testing::Test {
protected:
    static void SetUpTestSuite() { startOffscreenApplication(); }

    // Records the signals of the changes after the first menu.
    StatusNotifierMenuTest() {
        // The first menu is set before the signals are connected, so the recorded updates start
        // empty and hold only what a test's own changes cause.
        show();
        QObject::connect(&menu_, &StatusNotifierMenu::LayoutUpdated,
                         [this](uint revision, int parent) { layoutUpdates_.push_back({revision, parent}); });
        QObject::connect(&menu_, &StatusNotifierMenu::ItemsPropertiesUpdated,
                         [this](const notifier::MenuItemPropertiesList& updated,
                                const notifier::MenuItemRemovedPropertiesList&) { propertyUpdates_.push_back(updated); });
    }

    void show() { menu_.setMenu(statusMenu(model_, "1.2 (3)")); }

    // "label (disabled)" or "---" per row, as a host draws them.
    std::vector<std::string> rows(uint* revision = nullptr) {
        notifier::MenuLayoutItem root;
        // Parent 0 is the root and depth -1 asks for every level, and an empty property list
        // returns all properties. The value returned is the layout revision.
        const uint current = menu_.GetLayout(0, -1, {}, root);
        if (revision != nullptr) {
            *revision = current;
        }
        std::vector<std::string> lines;
        for (const auto& child : root.children) {
            if (child.properties.value(QStringLiteral("type")) == QStringLiteral("separator")) {
                lines.emplace_back("---");
                continue;
            }
            std::string line = child.properties.value(QStringLiteral("label")).toString().toStdString();
            // A row that does not carry enabled counts as enabled, so only disabled rows get the
            // mark.
            if (!child.properties.value(QStringLiteral("enabled"), true).toBool()) {
                line += " (disabled)";
            }
            lines.push_back(line);
        }
        return lines;
    }

    int idOf(const QString& label) {
        notifier::MenuLayoutItem root;
        menu_.GetLayout(0, -1, {}, root);
        for (const auto& child : root.children) {
            if (child.properties.value(QStringLiteral("label")) == label) {
                return child.id;
            }
        }
        // Returns -1 when no row has that label, as for a separator.
        return -1;
    }

    MCPServerStatusModel model_;
    std::vector<StatusMenuRow::Action> acted_;
    // acted_ is declared above menu_, so it already exists when the menu that writes to it is
    // built.
    StatusNotifierMenu menu_{[this](StatusMenuRow::Action action) { acted_.push_back(action); }};
    std::vector<std::pair<uint, int>> layoutUpdates_;
    std::vector<notifier::MenuItemPropertiesList> propertyUpdates_;
};

TEST_F(StatusNotifierMenuTest, ListsTheRowsInOrderWithOnlyTheCommandsEnabled) {
    model_.setEndpoint("http://127.0.0.1:8723/mcp");
    show();
    EXPECT_EQ(rows(), (std::vector<std::string>{"OrvantaMCPServer 1.2 (3) (disabled)", "---", "Idle (disabled)", "---",
                                                "Listening on http://127.0.0.1:8723/mcp (disabled)",
                                                "Copy Endpoint URL", "---", "Quit OrvantaMCPServer"}));
    notifier::MenuLayoutItem root;
    menu_.GetLayout(0, -1, {}, root);
    // The root's children-display tells the host that the root opens a submenu of these rows.
    EXPECT_EQ(root.properties.value(QStringLiteral("children-display")), QStringLiteral("submenu"));
    // A host could not act on a shortcut it shows in a menu it draws itself.
    for (const auto& child : root.children) {
        EXPECT_FALSE(child.properties.contains(QStringLiteral("shortcut")));
    }
}

TEST_F(StatusNotifierMenuTest, ANewTextKeepsTheRowsAndSaysWhichChanged) {
    uint before = 0;
    rows(&before);
    const int countRow = idOf(QStringLiteral("Idle"));
    model_.setActiveConnections(1);
    show();
    uint after = 0;
    EXPECT_EQ(rows(&after)[2], "Connected (1) (disabled)");
    // Only the count row's label changed, so the revision stays the same and the host learns of
    // the change through a single property update that names that row.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(layoutUpdates_.empty());
    ASSERT_EQ(propertyUpdates_.size(), 1U);
    ASSERT_EQ(propertyUpdates_[0].size(), 1);
    EXPECT_EQ(propertyUpdates_[0][0].id, countRow);
    EXPECT_EQ(propertyUpdates_[0][0].properties.value(QStringLiteral("label")), QStringLiteral("Connected (1)"));
}

TEST_F(StatusNotifierMenuTest, ARowThatComesOrGoesUpdatesTheLayoutAndTheOthersKeepTheirIds) {
    const int quitRow = idOf(QStringLiteral("Quit OrvantaMCPServer"));
    uint before = 0;
    rows(&before);
    model_.setEndpoint("http://127.0.0.1:8723/mcp");
    show();
    uint after = 0;
    EXPECT_EQ(rows(&after).size(), 8U);
    ASSERT_EQ(layoutUpdates_.size(), 1U);
    // Adding the listening and copy rows raises the revision and sends one LayoutUpdated for the
    // root, parent 0.
    EXPECT_GT(after, before);
    EXPECT_EQ(layoutUpdates_[0], (std::pair<uint, int>{after, 0}));
    EXPECT_EQ(idOf(QStringLiteral("Quit OrvantaMCPServer")), quitRow);
    const int copyRow = idOf(QStringLiteral("Copy Endpoint URL"));
    // The copy row goes away with the endpoint and comes back under its earlier id when a new
    // endpoint is set.
    model_.setEndpoint(std::nullopt);
    model_.setEndpointFailure("Port 8723 is in use.");
    show();
    model_.setEndpoint("http://127.0.0.1:8724/mcp");
    show();
    EXPECT_EQ(idOf(QStringLiteral("Copy Endpoint URL")), copyRow);
}

TEST_F(StatusNotifierMenuTest, UnderscoresInATextAreNotTakenForAccessKeys) {
    model_.setEndpointFailure("Could not bind /run/user/1000/app_socket");
    show();
    // The host would take a single underscore as an access key, so the failure text in row 4
    // reaches it with each underscore doubled.
    EXPECT_EQ(rows()[4], "Could not bind /run/user/1000/app__socket (disabled)");
}

TEST_F(StatusNotifierMenuTest, AClickRunsTheRowsCommandAfterTheAnswer) {
    model_.setEndpoint("http://127.0.0.1:8723/mcp");
    show();
    // The enabled copy row is clicked, the disabled Idle row is clicked and the quit row is only
    // hovered; none of these runs a command at once.
    menu_.Event(idOf(QStringLiteral("Copy Endpoint URL")), QStringLiteral("clicked"), QDBusVariant(0), 0);
    menu_.Event(idOf(QStringLiteral("Idle")), QStringLiteral("clicked"), QDBusVariant(0), 0);
    menu_.Event(idOf(QStringLiteral("Quit OrvantaMCPServer")), QStringLiteral("hovered"), QDBusVariant(0), 0);
    EXPECT_TRUE(acted_.empty());
    // Only when the event loop turns does the one command run; the disabled row and the hover run
    // nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(acted_, std::vector<StatusMenuRow::Action>{StatusMenuRow::Action::copyEndpoint});
    const QList<int> unknown = menu_.EventGroup(
        {{idOf(QStringLiteral("Quit OrvantaMCPServer")), QStringLiteral("clicked"), QDBusVariant(0), 0},
         {999, QStringLiteral("clicked"), QDBusVariant(0), 0}});
    // EventGroup returns the ids it does not know and still acts on the rest.
    EXPECT_EQ(unknown, QList<int>{999});
    QCoreApplication::processEvents();
    EXPECT_EQ(acted_.back(), StatusMenuRow::Action::quit);
}

TEST_F(StatusNotifierMenuTest, AskedPropertiesOnly) {
    notifier::MenuLayoutItem root;
    menu_.GetLayout(0, -1, {QStringLiteral("label")}, root);
    for (const auto& child : root.children) {
        // Each row carries either no properties or only the label that was asked for.
        EXPECT_TRUE(child.properties.isEmpty() || child.properties.keys() == QStringList{QStringLiteral("label")});
    }
    const auto groups = menu_.GetGroupProperties({idOf(QStringLiteral("Idle")), 999}, {QStringLiteral("enabled")});
    // The unknown id 999 is left out of the answer rather than failing the whole call.
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].properties.value(QStringLiteral("enabled")), false);
    QList<int> errors;
    menu_.AboutToShowGroup({0, 999}, errors);
    // Id 0, the root, is accepted, and only the unknown id is reported as an error.
    EXPECT_EQ(errors, QList<int>{999});
}

}  // namespace
}  // namespace orvanta
