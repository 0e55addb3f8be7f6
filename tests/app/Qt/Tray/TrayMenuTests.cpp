/*
 * Drives TrayMenu from an MCPServerStatusModel inside an offscreen application and checks the rows
 * it shows, its commands, in-place updates of an open menu, its change callback and where and when
 * a primary click opens it. Each test builds its own TrayMenu on the fixture's fresh model,
 * changes the model through its setters and reads the menu's QActions back, so the menu must react
 * to model changes at once, without a running event loop. The legibility tests grab the menu into
 * an image and measure contrast pixel by pixel; TrayMenu::withLegibleInformationRows is also
 * checked directly on hand-made palettes. Renders go to rendersPath for a person to look at.
 * TrayMenuToggle::menuPosition is checked as a pure function of icon, menu size and screen.
 */
#include "app/Qt/Tray/TrayMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>

#include <algorithm>
#include <vector>

#include "OrvantaDesign/ColorContrast.h"
#include "OrvantaDesign/ColorScheme.h"
#include "OrvantaDesign/DesignColor.h"
#include "app/Qt/Tray/TrayIcon.h"
#include "app/Qt/Tray/TrayMenuToggle.h"

#include "tests/app/Qt/Tray/OffscreenApplication.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Returns the first visible action whose text equals the title exactly, else nullptr; hidden
// actions are skipped, so a row the menu hides counts as absent, which the copy-endpoint checks
// rely on.
QAction* actionTitled(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->isVisible() && action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

// Each test gets a new model_ in its default state, which the first test shows as "Idle" and
// "Starting…" with no copy row.
class TrayMenuTest : public testing::Test {
protected:
    // Runs once before the suite's first test, so all tests share one application and its
    // clipboard, style and palette.
    static void SetUpTestSuite() { startOffscreenApplication(); }

    // A test that sets the application's palette leaves the default behind,
    // also when one of its assertions ends it early.
    void TearDown() override { QApplication::setPalette(QPalette()); }

    // Two companions connected and the endpoint up, in the Fusion style,
    // whose own palette a test may take.
    void connectTwoInFusion() {
        model_.setActiveConnections(2);
        model_.setEndpoint("http://127.0.0.1:8723/mcp");
        fusion_ = QStyleFactory::create(QStringLiteral("Fusion"));
        // An ASSERT here ends only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to end the test too.
        ASSERT_NE(fusion_, nullptr);
        // QApplication takes the style; fusion_ is kept so a test can read Fusion's
        // standardPalette.
        QApplication::setStyle(fusion_);
    }

    // What the menu shows, one line per action: "-" for a separator, the
    // title otherwise, "(disabled)" for a text row, the shortcut after a tab.
    static std::vector<std::string> shown(QMenu& menu) {
        std::vector<std::string> lines;
        for (QAction* action : menu.actions()) {
            if (!action->isVisible()) {
                continue;
            }
            if (action->isSeparator()) {
                lines.emplace_back("-");
                continue;
            }
            // The raw action text is used, so a "&&" escape would show doubled; the ampersand test
            // reads texts its own way.
            std::string line = action->text().toStdString();
            if (!action->isEnabled()) {
                line += " (disabled)";
            }
            if (!action->shortcut().isEmpty()) {
                // Appended piece by piece: see OrvantaMCPHost/Tools/ReportJSON.cpp on g++ 12's -Wrestrict.
                line += '\t';
                // PortableText gives the "Ctrl+Q" spelling that the expected lists use.
                line += action->shortcut().toString(QKeySequence::PortableText).toStdString();
            }
            lines.push_back(line);
        }
        return lines;
    }

    // Outside a Wayland session the copy command puts the URL on Qt's
    // clipboard, which the tests read back.
    const testing_support::ScopedEnvironment noWaylandSession_{"WAYLAND_DISPLAY", std::nullopt};
    MCPServerStatusModel model_;
    // Stays null unless connectTwoInFusion ran.
    QStyle* fusion_ = nullptr;
};

TEST_F(TrayMenuTest, TheMenuFollowsTheModelAndItsCommandsWork) {
    int quits = 0;
    // The quit callback only counts calls, so triggering Quit does not end the test program.
    TrayMenu tray(model_, "1.0.0 (1)", [&] { ++quits; });
    EXPECT_EQ(shown(tray.menu()), (std::vector<std::string>{"OrvantaMCPServer 1.0.0 (1) (disabled)", "-",
                                                            "Idle (disabled)", "-", "Starting\u2026 (disabled)", "-",
                                                            "Quit OrvantaMCPServer\tCtrl+Q"}));
    // With no connections the layout asks for the outline bolt; one connection switches it to the
    // filled one below.
    EXPECT_EQ(tray.layout().iconName, "bolt");

    model_.setActiveConnections(1);
    model_.setEndpoint("http://127.0.0.1:8723/mcp");
    EXPECT_EQ(tray.layout().iconName, "bolt.fill");
    EXPECT_EQ(shown(tray.menu()),
              (std::vector<std::string>{"OrvantaMCPServer 1.0.0 (1) (disabled)", "-", "Connected (1) (disabled)", "-",
                                        "Listening on http://127.0.0.1:8723/mcp (disabled)", "Copy Endpoint URL", "-",
                                        "Quit OrvantaMCPServer\tCtrl+Q"}));

    // Seeded with other text so the next check proves the copy command wrote the URL rather than
    // finding it there.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    QAction* copy = actionTitled(tray.menu(), QStringLiteral("Copy Endpoint URL"));
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:8723/mcp"));

    QAction* quit = actionTitled(tray.menu(), QStringLiteral("Quit OrvantaMCPServer"));
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    EXPECT_EQ(quits, 1);

    // Clearing the endpoint before setting a failure: the copy row must go and the failure text
    // must show as a row of its own.
    model_.setEndpoint(std::nullopt);
    model_.setEndpointFailure("Port 8723 is already in use by another process.");
    EXPECT_EQ(actionTitled(tray.menu(), QStringLiteral("Copy Endpoint URL")), nullptr);
    EXPECT_NE(actionTitled(tray.menu(), QStringLiteral("Port 8723 is already in use by another process.")), nullptr);
}

TEST_F(TrayMenuTest, RendersTheMenuAndBothIcons) {
    model_.setActiveConnections(2);
    model_.setEndpoint("http://127.0.0.1:8723/mcp");
    TrayMenu tray(model_, "1.0.0 (1)", [] {});
    // Lays the menu out at its full size before grab, which otherwise could capture an unsized
    // widget.
    tray.menu().adjustSize();
    const QImage menu = tray.menu().grab().toImage();
    EXPECT_GT(menu.width(), 100);
    EXPECT_GT(menu.height(), 100);
    EXPECT_TRUE(menu.save(rendersPath(QStringLiteral("menu.png"))));

    const QImage inactive = trayIcon("bolt").pixmap(64, 64).toImage();
    const QImage active = trayIcon("bolt.fill").pixmap(64, 64).toImage();
    // Both icons are rendered at 64×64 and compared whole, so any differing pixel passes.
    EXPECT_NE(inactive, active) << "the filled bolt must look different";
    EXPECT_TRUE(inactive.save(rendersPath(QStringLiteral("bolt.png"))));
    EXPECT_TRUE(active.save(rendersPath(QStringLiteral("bolt.fill.png"))));
}

TEST_F(TrayMenuTest, AnOpenMenuStaysOpenAndShowsEveryChangeInPlace) {
    TrayMenu tray(model_, "1.0.0 (1)", [] {});
    // Taken before any change, so the comparison at the end proves the actions were updated, not
    // rebuilt.
    const QList<QAction*> made = tray.menu().actions();
    tray.menu().popup(QPoint(10, 10));
    ASSERT_TRUE(tray.menu().isVisible());

    model_.setEndpoint("http://127.0.0.1:8723/mcp");
    model_.setActiveConnections(1);
    EXPECT_TRUE(tray.menu().isVisible()) << "a companion connecting must not close the menu";
    model_.setActiveConnections(0);
    model_.setEndpoint("http://127.0.0.1:9100/mcp");
    EXPECT_TRUE(tray.menu().isVisible()) << "a companion leaving or a port move must not close the menu";
    // QList comparison is by pointer, so the very same QAction objects must still be in the same
    // order.
    EXPECT_EQ(tray.menu().actions(), made) << "the actions are made once";
    EXPECT_EQ(shown(tray.menu()),
              (std::vector<std::string>{"OrvantaMCPServer 1.0.0 (1) (disabled)", "-", "Idle (disabled)", "-",
                                        "Listening on http://127.0.0.1:9100/mcp (disabled)", "Copy Endpoint URL", "-",
                                        "Quit OrvantaMCPServer\tCtrl+Q"}));
    tray.menu().close();
}

TEST_F(TrayMenuTest, CopyTakesTheURLShownAtTheMomentOfTheClick) {
    model_.setEndpoint("http://127.0.0.1:8723/mcp");
    TrayMenu tray(model_, "1.0.0 (1)", [] {});
    QAction* copy = actionTitled(tray.menu(), QStringLiteral("Copy Endpoint URL"));
    ASSERT_NE(copy, nullptr);
    // The endpoint moves after the action exists; the trigger must read the model's current URL,
    // not one captured when the row was made.
    model_.setEndpoint("http://127.0.0.1:9100/mcp");  // moved after the action was made
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:9100/mcp"));

    model_.setEndpoint(std::nullopt);
    EXPECT_FALSE(copy->isVisible());
    model_.setEndpoint("http://127.0.0.1:9200/mcp");
    // The copy action is hidden and shown again rather than removed and remade, so the pointer
    // taken before stays valid.
    EXPECT_TRUE(copy->isVisible()) << "the same action comes back";
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:9200/mcp"));
}

// Qt takes "&" in an action's text for the mark of an access key; the rows
// show the model's texts verbatim, the status row's failure text among them.
TEST_F(TrayMenuTest, AnAmpersandInARowShowsAsItselfAndMarksNoAccessKey) {
    model_.setEndpointFailure("Port 8723 & port 9000 are taken");
    TrayMenu tray(model_, "1.0.0 (1) & more", [] {});
    for (const char* row : {"Port 8723 & port 9000 are taken", "OrvantaMCPServer 1.0.0 (1) & more"}) {
        SCOPED_TRACE(row);
        const QString text = QString::fromUtf8(row);
        QAction* shown = nullptr;
        for (QAction* action : tray.menu().actions()) {
            // Qt escapes a literal ampersand as "&&" in action text; folding it back lets the row
            // be compared with the model's text.
            if (action->isVisible() && action->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == text) {
                shown = action;
            }
        }
        ASSERT_NE(shown, nullptr);
        // An empty mnemonic means Qt found no "&x" access-key mark in the text.
        EXPECT_TRUE(QKeySequence::mnemonic(shown->text()).isEmpty()) << shown->text().toStdString();
        EXPECT_EQ(shown->iconText(), text) << "Qt's own reading of the text, without access-key marks";
    }
}

// The tray hears of each new layout once the menu shows it, and only then.
TEST_F(TrayMenuTest, TellsOfEachChangeOnceTheMenuShowsIt) {
    std::vector<std::string> heard;
    TrayMenu* made = nullptr;
    // The callback reads the layout through a pointer set just after construction; it must not
    // fire during construction, as the next check confirms.
    TrayMenu tray(model_, "1.0.0 (1)", [] {}, [&] { heard.push_back(made->layout().iconName); });
    made = &tray;
    EXPECT_TRUE(heard.empty()) << "nothing changed yet";
    model_.setActiveConnections(1);
    // Setting the same count again must not call back, so only two entries are heard for three
    // setter calls.
    model_.setActiveConnections(1);  // no change, no word
    model_.setActiveConnections(0);
    EXPECT_EQ(heard, (std::vector<std::string>{"bolt.fill", "bolt"}));
}

// The strongest contrast any pixel of the action's row has with the row's
// background (taken at its left edge, where no text is drawn): the colour
// of the glyphs' full strokes.
double rowContrast(QMenu& menu, QAction* action, const QImage& image) {
    const QRect row = menu.actionGeometry(action);
    // One pixel in from the row's left edge lies in the padding, giving the row's background even
    // for a highlighted row.
    const QColor background = image.pixelColor(row.left() + 1, row.center().y());
    // Starts at 1.0, the ratio of a colour against itself, so a row with no drawn pixels returns 1
    // and fails the 4.5 check.
    double strongest = 1.0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            // Anti-aliased edges have weaker contrast than full strokes, so the maximum over all
            // pixels measures the glyphs' true colour.
            strongest = std::max(strongest, design::contrastRatio(image.pixelColor(x, y), background));
        }
    }
    return strongest;
}

// Expects each row that informs (and does nothing when clicked) shown and
// legible in `image`: its glyphs at 4.5:1 or more against its background.
// Returns the rows it found, for a test's own checks.
std::vector<QAction*> expectLegibleInformationRows(QMenu& menu, const QImage& image) {
    std::vector<QAction*> rows;
    for (const char* title : {"OrvantaMCPServer 1.0.0 (1)", "Connected (2)", "Listening on http://127.0.0.1:8723/mcp"}) {
        QAction* row = actionTitled(menu, QString::fromUtf8(title));
        // A missing row records a failure but the loop goes on, so the remaining rows are still
        // measured.
        if (row == nullptr) {
            ADD_FAILURE() << title << " is not shown";
            continue;
        }
        EXPECT_GE(rowContrast(menu, row, image), 4.5) << title;
        rows.push_back(row);
    }
    return rows;
}

// A dark desktop palette made of the design library's dark colours.
QPalette designDarkPalette() {
    using namespace design::DesignColor;
    const auto dark = design::ColorScheme::dark;
    const QColor text = Text::primary.resolve(dark);             // #F5F5F7
    const QColor window = Background::secondary.resolve(dark);   // #2C2C2E
    const QColor base = Background::primary.resolve(dark);       // #1C1C1E
    const QColor button = Background::elevated.resolve(dark);    // #3A3A3C
    // QPalette's nine-colour constructor takes window text, button, light, dark, mid, text, bright
    // text, base and window in that order, so text fills all three text roles and base doubles as
    // dark.
    QPalette palette(text, button, button.lighter(130), base, button.darker(120), text, text, base, window);
    palette.setColor(QPalette::Highlight, accent.resolve(dark));  // #4DA3FF
    return palette;
}

TEST_F(TrayMenuTest, InformationRowsAreLegibleAndNotClickable) {
    ASSERT_NO_FATAL_FAILURE(connectTwoInFusion());
    const struct {
        const char* name;
        QPalette palette;
    } cases[] = {
        {"Fusion standard palette", fusion_->standardPalette()},
        {"dark palette of the design library", designDarkPalette()},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Set before the TrayMenu is made so the menu starts with it; TearDown restores the
        // default even if a check ends the test.
        QApplication::setPalette(testCase.palette);
        TrayMenu tray(model_, "1.0.0 (1)", [] {});
        tray.menu().adjustSize();
        const QImage image = tray.menu().grab().toImage();
        EXPECT_TRUE(image.save(
            rendersPath("menu-" + QString::fromLatin1(testCase.name).replace(' ', '-') + ".png")));
        for (const QAction* row : expectLegibleInformationRows(tray.menu(), image)) {
            // Legible yet disabled: the rows inform without being clickable commands.
            EXPECT_FALSE(row->isEnabled()) << row->text().toStdString() << " must not be clickable";
        }
    }
}

TEST_F(TrayMenuTest, InformationRowsFollowAPaletteSwitchAtRunTime) {
    ASSERT_NO_FATAL_FAILURE(connectTwoInFusion());
    QApplication::setPalette(fusion_->standardPalette());
    TrayMenu tray(model_, "1.0.0 (1)", [] {});
    tray.menu().adjustSize();
    // Kept only for the failure message, to show which light colour the menu failed to drop.
    const QColor lightWindow = tray.menu().palette().color(QPalette::Window);

    // What Qt does when the desktop switches from light to dark; the menu
    // hears of it through the event loop.
    QApplication::setPalette(designDarkPalette());
    // The palette change reaches the already-built menu as an event, so it is delivered before the
    // grab.
    QCoreApplication::processEvents();
    const QImage image = tray.menu().grab().toImage();
    EXPECT_TRUE(image.save(rendersPath(QStringLiteral("menu-switched-to-dark.png"))));
    EXPECT_EQ(tray.menu().palette().color(QPalette::Window), designDarkPalette().color(QPalette::Window))
        << "the menu keeps the light window colour " << lightWindow.name().toStdString();
    // The information rows as the palette says, and as a person reads them:
    // both at 4.5:1 or more against the menu's window colour.
    const QPalette& palette = tray.menu().palette();
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    // Disabled rows are drawn with the Disabled group, so these three roles are the ones that
    // decide legibility.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        EXPECT_GE(design::contrastRatio(palette.color(QPalette::Disabled, role), window), 4.5) << role;
    }
    expectLegibleInformationRows(tray.menu(), image);
}

TEST_F(TrayMenuTest, InformationRowsStayLegibleOnAPaletteWhoseTextIsFaint) {
    const struct {
        const char* name;
        QColor text;
        QColor window;
    } cases[] = {
        {"grey on grey, light", QColor(0x99, 0x99, 0x99), QColor(0xC8, 0xC8, 0xC8)},
        {"grey on grey, dark", QColor(0x55, 0x55, 0x55), QColor(0x30, 0x30, 0x30)},
        {"mid-grey window", QColor(0x80, 0x80, 0x80), QColor(0x76, 0x76, 0x76)},
        {"legible already", QColor(0x20, 0x20, 0x60), QColor(0xF0, 0xF0, 0xF0)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The two-colour constructor takes a button and a window colour and derives the others, so
        // Text is set to the faint colour explicitly.
        QPalette palette(testCase.text, testCase.window);
        palette.setColor(QPalette::Text, testCase.text);
        const QPalette legible = TrayMenu::withLegibleInformationRows(palette);
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            const QColor shown = legible.color(QPalette::Disabled, role);
            EXPECT_GE(design::contrastRatio(shown, testCase.window), 4.5) << role;
            // Where the active colour already reaches 4.5:1, the disabled one must be that same
            // colour; for "legible already" dark blue on #F0F0F0 no role should change.
            if (design::contrastRatio(palette.color(QPalette::Active, role), testCase.window) >= 4.5) {
                EXPECT_EQ(shown, palette.color(QPalette::Active, role)) << "a legible colour is kept";
            }
        }
    }
}

// A 640×400 screen and a 300×120 menu; e.g. the bottom panel's icon starts at y 370, under it the
// menu would end at 400 + 120 > 400, so it opens above at 370 − 120 = 250.
TEST(TrayMenuToggleTest, TheMenuOpensUnderTheIconOrAboveItOnALowPanel) {
    const QRect screen(0, 0, 640, 400);
    const QSize menu(300, 120);
    const struct {
        const char* name;
        QRect icon;
        QPoint expected;
    } cases[] = {
        {"a panel at the top", QRect(1, 1, 22, 30), QPoint(1, 31)},
        {"a panel at the bottom", QRect(100, 370, 22, 30), QPoint(100, 250)},
        {"an icon at the right edge", QRect(610, 1, 22, 30), QPoint(340, 31)},
        {"a screen without room below or above", QRect(0, 190, 22, 20), QPoint(0, 210)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(TrayMenuToggle::menuPosition(testCase.icon, menu, screen), testCase.expected);
    }
    // An empty screen rect gives no bounds to test, so the menu goes under the icon at 370 + 30 =
    // 400 with no clamping.
    EXPECT_EQ(TrayMenuToggle::menuPosition(QRect(100, 370, 22, 30), menu, QRect()), QPoint(100, 400))
        << "without a screen the menu goes under the icon";
}

TEST_F(TrayMenuTest, APrimaryClickOpensTheMenuAtTheIconAndASecondOneClosesIt) {
    QStyleHints* hints = QGuiApplication::styleHints();
    // The hint is global to the application, so the test puts it back when done.
    const int interval = hints->mouseDoubleClickInterval();
    TrayMenu tray(model_, "1.0.0 (1)", [] {});
    const QRect icon(1, 1, 22, 30);

    hints->setMouseDoubleClickInterval(0);  // every click a click of its own
    tray.primaryClick(icon);
    ASSERT_TRUE(tray.menu().isVisible());
    // The same position menuPosition gives for the top-panel case.
    EXPECT_EQ(tray.menu().pos(), QPoint(1, 31));
    tray.primaryClick(icon);
    EXPECT_FALSE(tray.menu().isVisible()) << "a second click closes the menu";

    // With an hour-long interval each click falls within the interval after the one before; the
    // first still opens the closed menu, but the second must not close it.
    hints->setMouseDoubleClickInterval(60 * 60 * 1000);  // every click the second of a double click
    tray.primaryClick(icon);
    tray.primaryClick(icon);
    EXPECT_TRUE(tray.menu().isVisible()) << "the second click of a double click leaves the menu open";
    tray.menu().close();
    hints->setMouseDoubleClickInterval(interval);
}

}  // namespace
}  // namespace orvanta
