/*
 * Checks the Qt tray menu against the status model. One tray is built over a live model, and after
 * each model change the test reads the menu back as text, triggers its copy and quit actions, and
 * checks the clipboard and the quit callback. A second test draws the menu and both bolt icons
 * offscreen and saves them under renders/ for a person to look at. Each test gets a fresh model,
 * so the tray starts from the idle state.
 */
#include "app/Qt/StatusTray.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

class StatusTrayTest : public testing::Test {
protected:
    // The platform must be set before the QApplication exists, and the application is built once
    // for the program. argc and argv are static because Qt needs them to stay valid as long as the
    // application does.
    static void SetUpTestSuite() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "app_tray_tests";
        static char* argv[] = {name, nullptr};
        static QApplication application(argc, argv);
    }

    // What the menu shows, one line per action: "-" for a separator, the
    // title otherwise, "(disabled)" for a text row, the shortcut after a tab.
    static std::vector<std::string> shown(QMenu& menu) {
        std::vector<std::string> lines;
        for (QAction* action : menu.actions()) {
            if (action->isSeparator()) {
                lines.emplace_back("-");
                continue;
            }
            std::string line = action->text().toStdString();
            // Text rows are disabled actions, so this flag tells them apart from commands.
            // PortableText spells the shortcut the same way, for example Ctrl+Q, on every
            // platform.
            if (!action->isEnabled()) {
                line += " (disabled)";
            }
            if (!action->shortcut().isEmpty()) {
                line += '\t';
                line += action->shortcut().toString(QKeySequence::PortableText).toStdString();
            }
            lines.push_back(line);
        }
        return lines;
    }

    // Returns the first action whose text matches exactly, or nullptr; the tests rely on nullptr
    // to show that a row is gone.
    static QAction* actionTitled(QMenu& menu, const QString& title) {
        for (QAction* action : menu.actions()) {
            if (action->text() == title) {
                return action;
            }
        }
        return nullptr;
    }

    static QString renders() {
        // mkpath also succeeds when the folder already exists, and the path is relative to the
        // directory the test runs in.
        QDir().mkpath(QStringLiteral("renders"));
        return QStringLiteral("renders/");
    }

    MCPServerStatusModel model_;
};

TEST_F(StatusTrayTest, TheMenuFollowsTheModelAndItsCommandsWork) {
    int quits = 0;
    StatusTray tray(model_, "1.0.0 (1)", [&] { ++quits; });
    EXPECT_EQ(shown(tray.menu()), (std::vector<std::string>{"OrvantaMCPServer 1.0.0 (1) (disabled)", "-",
                                                            "Idle (disabled)", "-", "Starting\u2026 (disabled)", "-",
                                                            "Quit OrvantaMCPServer\tCtrl+Q"}));
    EXPECT_EQ(tray.layout().iconName, "bolt");

    model_.setActiveConnections(1);
    model_.setEndpoint("http://127.0.0.1:8723/mcp");
    EXPECT_EQ(tray.layout().iconName, "bolt.fill");
    EXPECT_EQ(shown(tray.menu()),
              (std::vector<std::string>{"OrvantaMCPServer 1.0.0 (1) (disabled)", "-", "Connected (1) (disabled)", "-",
                                        "Listening on http://127.0.0.1:8723/mcp (disabled)", "Copy Endpoint URL", "-",
                                        "Quit OrvantaMCPServer\tCtrl+Q"}));

    // Seeds the clipboard with other text, so the check below proves that the action wrote the
    // endpoint.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    QAction* copy = actionTitled(tray.menu(), QStringLiteral("Copy Endpoint URL"));
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:8723/mcp"));

    QAction* quit = actionTitled(tray.menu(), QStringLiteral("Quit OrvantaMCPServer"));
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    EXPECT_EQ(quits, 1);

    // With the endpoint cleared and a failure set, the failure text takes the place of the
    // listening row and the copy command leaves the menu.
    model_.setEndpoint(std::nullopt);
    model_.setEndpointFailure("Port 8723 is already in use by another process.");
    EXPECT_EQ(actionTitled(tray.menu(), QStringLiteral("Copy Endpoint URL")), nullptr);
    EXPECT_NE(actionTitled(tray.menu(), QStringLiteral("Port 8723 is already in use by another process.")), nullptr);
}

TEST_F(StatusTrayTest, RendersTheMenuAndBothIcons) {
    // The model is set before the tray is built, so the first menu already shows two connections.
    model_.setActiveConnections(2);
    model_.setEndpoint("http://127.0.0.1:8723/mcp");
    StatusTray tray(model_, "1.0.0 (1)", [] {});
    // Sizes the menu to its rows before grabbing it, so the size checks below show that something
    // was drawn.
    tray.menu().adjustSize();
    const QImage menu = tray.menu().grab().toImage();
    EXPECT_GT(menu.width(), 100);
    EXPECT_GT(menu.height(), 100);
    EXPECT_TRUE(menu.save(renders() + "menu.png"));

    const QImage inactive = StatusTray::icon("bolt").pixmap(64, 64).toImage();
    const QImage active = StatusTray::icon("bolt.fill").pixmap(64, 64).toImage();
    EXPECT_NE(inactive, active) << "the filled bolt must look different";
    EXPECT_TRUE(inactive.save(renders() + "bolt.png"));
    EXPECT_TRUE(active.save(renders() + "bolt.fill.png"));
}

}  // namespace
}  // namespace orvanta
