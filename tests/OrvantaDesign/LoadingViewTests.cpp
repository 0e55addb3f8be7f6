/*
 * Drives a LoadingView through its typing, holding and erasing cycle with a test clock that steps
 * only when fire() is called. After each step the test records which message is shown, how many
 * graphemes are revealed and which wait the view asked for next. The view types one grapheme per
 * typing wait, holds the whole message, erases one grapheme per erasing wait, then moves to the
 * next message and wraps round at the end. With reduce motion it shows whole messages in turn; a
 * locale change restarts the current message; hiding cancels the pending wait. The accessible name
 * is always the whole current message.
 */
#include "OrvantaDesign/DesignEnvironment.h"
#include "OrvantaDesign/DesignIcon.h"
#include "OrvantaDesign/LoadingView.h"
#include "OrvantaDesign/PreviewTraits.h"
#include "RenderOutput.h"
#include "TestLoadingClock.h"

#include <QAccessible>
#include <QApplication>
#include <QMap>

#include <gtest/gtest.h>

#include <memory>

namespace orvanta::design {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Distinct durations for typing, holding and erasing let each recorded wait show which phase the
// view is in.
constexpr milliseconds typing{10};
constexpr milliseconds hold{500};
constexpr milliseconds erasing{5};

// Wraps each text as a LocalizedString made from a plain QString, which is shown as written in any
// locale.
std::vector<LocalizedString> verbatim(std::initializer_list<const char*> texts)
{
    std::vector<LocalizedString> messages;
    for (const char* text : texts) {
        messages.emplace_back(QString::fromUtf8(text));
    }
    return messages;
}

class LoadingViewTest : public ::testing::Test {
protected:
    // Every view shares the fixture's clock_, so the test advances the view with clock_.fire() and
    // reads the waits it asked for from clock_.waits.
    std::unique_ptr<LoadingView> makeView(std::vector<LocalizedString> messages)
    {
        return std::make_unique<LoadingView>(std::move(messages), DesignIcon::MCPServer::active.image(), typing, hold,
                                             erasing, std::make_unique<TestLoadingClock>(clock_));
    }

    // After each wait, what the view shows and the wait it asks for next.
    struct Step {
        // Index of the message currently shown.
        std::size_t index;
        // Number of graphemes of that message on screen.
        int revealed;
        // The wait the view asked for after this step.
        milliseconds wait;
        // Defaulted equality and a PrintTo function let gtest compare whole step lists and print
        // them readably when they differ.
        friend bool operator==(const Step&, const Step&) = default;
        // Used by gtest to print a Step instead of raw bytes.
        friend void PrintTo(const Step& step, std::ostream* out)
        {
            *out << "{" << step.index << ", " << step.revealed << ", " << step.wait.count() << "ms}";
        }
    };
    // Returns steps + 1 entries: the state before any fire, then one per fire. It reads
    // waits.back(), so the view must already have asked for a wait, which means it was shown with
    // at least one message.
    std::vector<Step> run(LoadingView& view, int steps)
    {
        // The first entry is the state that show() produces, before the clock has fired.
        std::vector<Step> seen{{view.messageIndex(), view.revealedCount(), clock_.waits.back()}};
        for (int i = 0; i < steps; ++i) {
            // Ends the pending wait so the view advances exactly one step.
            clock_.fire();
            seen.push_back({view.messageIndex(), view.revealedCount(), clock_.waits.back()});
        }
        return seen;
    }

    // Holds what the clock was asked for: the list of waits and whether a wait is pending.
    TestClockState clock_;
};

// With n graphemes a message takes 2n + 3 fires: n + 1 typing waits, one hold and n + 1 erasing
// waits; for "abc" that is nine, and a tenth starts typing "xy".
TEST_F(LoadingViewTest, TypesHoldsAndErasesAThreeCharacterMessage)
{
    auto view = makeView(verbatim({"abc", "xy"}));
    view->show();
    const std::vector<Step> expected{
        {0, 0, typing}, {0, 1, typing},  {0, 2, typing},  {0, 3, typing},  // four typing waits
        {0, 3, hold},                                                      // one hold
        {0, 3, erasing}, {0, 2, erasing}, {0, 1, erasing}, {0, 0, erasing},  // four erasing waits
        {1, 0, typing},  {1, 1, typing},                                    // the next message
    };
    // Ten fires after the initial state match the eleven expected entries.
    EXPECT_EQ(run(*view, int(expected.size()) - 1), expected);
    // Only the first grapheme of "xy" has been typed so far.
    EXPECT_EQ(view->displayedText(), "x");
    // One element, labelled with the whole message, never the typed part.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(view.get());
    // The accessible name is the full message "xy" even though only "x" is shown.
    EXPECT_EQ(element->text(QAccessible::Name), "xy");
    EXPECT_EQ(element->childCount(), 0);
}

TEST_F(LoadingViewTest, OneMessageIsTypedAgainAfterErasing)
{
    // With a single message, the step after erasing wraps round to index 0 and types the same
    // message again.
    auto view = makeView(verbatim({"a"}));
    view->show();
    EXPECT_EQ(run(*view, 6), (std::vector<Step>{{0, 0, typing},
                                                {0, 1, typing},
                                                {0, 1, hold},
                                                {0, 1, erasing},
                                                {0, 0, erasing},
                                                {0, 0, typing},
                                                {0, 1, typing}}));
}

// Counting and revealing work on grapheme clusters, so a base letter with its accent, a toned
// emoji, a joined sequence or a flag pair each counts as one character.
TEST_F(LoadingViewTest, EmojiAndCombiningAccentsCountAsOneCharacter)
{
    EXPECT_EQ(graphemeCount(QString::fromUtf8("e\u0301")), 1);
    EXPECT_EQ(graphemeCount(QString::fromUtf8("\U0001F44D\U0001F3FD")), 1);                   // thumbs up, skin tone
    EXPECT_EQ(graphemeCount(QString::fromUtf8("\U0001F469\u200D\U0001F4BB")), 1);              // joined emoji
    EXPECT_EQ(graphemeCount(QString::fromUtf8("\U0001F1E9\U0001F1EA")), 1);                    // flag
    // "a", the accented "e" and the toned thumbs-up make three clusters.
    EXPECT_EQ(graphemeCount(QString::fromUtf8("ae\u0301\U0001F44D\U0001F3FD")), 3);

    auto view = makeView(verbatim({"e\u0301\U0001F44D\U0001F3FDz"}));
    view->show();
    // The first fire reveals the whole accented "e", not just the letter without its accent.
    clock_.fire();
    EXPECT_EQ(view->displayedText(), QString::fromUtf8("e\u0301"));
    clock_.fire();
    EXPECT_EQ(view->displayedText(), QString::fromUtf8("e\u0301\U0001F44D\U0001F3FD"));
    // rest[0] is the state with two graphemes revealed; one more fire reveals the "z", and the
    // next starts the hold.
    const std::vector<Step> rest = run(*view, 2);
    EXPECT_EQ(rest[1], (Step{0, 3, typing}));  // three characters, then the hold
    EXPECT_EQ(rest[2], (Step{0, 3, hold}));
}

TEST_F(LoadingViewTest, NoMessagesShowNothingAndStartNoTimer)
{
    // An empty list leaves nothing to type, so showing the view must neither ask for a wait nor
    // schedule one.
    auto view = makeView({});
    view->show();
    EXPECT_TRUE(clock_.waits.empty());
    EXPECT_FALSE(clock_.pending);
    EXPECT_EQ(view->displayedText(), "");
    // The accessible name is empty as well.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view.get())->text(QAccessible::Name), "");
}

// With reduce motion on, each step shows a whole message and waits the hold time plus two seconds,
// and after the last message the view wraps back to the first.
TEST_F(LoadingViewTest, ReduceMotionShowsWholeMessagesInTurn)
{
    auto view = makeView(verbatim({"first", "second"}));
    setReduceMotion(view.get(), true);
    view->show();
    const std::vector<Step> steps = run(*view, 3);
    const milliseconds turn = hold + seconds(2);
    const int whole = LoadingCycle::wholeMessage;
    // Three fires after the initial state go first, second, first, second; wholeMessage marks a
    // message shown in full rather than a revealed count.
    EXPECT_EQ(steps, (std::vector<Step>{{0, whole, turn}, {1, whole, turn}, {0, whole, turn}, {1, whole, turn}}));
    EXPECT_EQ(view->displayedText(), "second");
}

TEST_F(LoadingViewTest, LocaleChangeRestartsTypingOfTheSameMessageInTheNewLanguage)
{
    // Every key is translated only when the locale's language is German; any other language, or a
    // missing key, returns the key.
    const QMap<QString, QString> german{{"Loading", "Wird geladen"}, {"Almost", "Gleich"}};
    const LocalizedString::Table table = [german](const QString& key, const QLocale& locale) {
        return locale.language() == QLocale::German ? german.value(key, key) : key;
    };
    std::vector<LocalizedString> messages{LocalizedString("Loading", table), LocalizedString("Almost", table)};
    auto view = makeView(std::move(messages));
    // English is set explicitly so the result does not depend on the machine's locale.
    view->setLocale(QLocale(QLocale::English));
    view->show();
    // "Loading" has seven graphemes, so 2 × 7 + 3 = 17 fires bring the view to the start of
    // "Almost".
    for (int i = 0; i < 17; ++i) {  // through "Loading" into "Almost"
        clock_.fire();
    }
    ASSERT_EQ(view->messageIndex(), 1u);
    clock_.fire();
    clock_.fire();
    ASSERT_EQ(view->displayedText(), "Al");

    // Changing the locale keeps the message index but resets the revealed count to zero and sets
    // the accessible name to the new translation.
    view->setLocale(QLocale(QLocale::German));
    EXPECT_EQ(view->messageIndex(), 1u);
    EXPECT_EQ(view->revealedCount(), 0);
    EXPECT_EQ(view->accessibleName(), "Gleich");
    // "Gleich" has six graphemes: entry 6 is the sixth typed one and entry 7 is the hold.
    const std::vector<Step> steps = run(*view, 7);
    EXPECT_EQ(steps[6], (Step{1, 6, typing}));
    EXPECT_EQ(steps[7], (Step{1, 6, hold}));
}

TEST_F(LoadingViewTest, HidingStopsTheCycle)
{
    // Showing the view schedules a wait; hiding must cancel it.
    auto view = makeView(verbatim({"abc"}));
    view->show();
    ASSERT_TRUE(clock_.pending);
    view->hide();
    EXPECT_FALSE(clock_.pending);
}

// The application clock returns to the event loop between steps even when
// every duration is zero.
TEST(LoadingViewTimerTests, ZeroDurationsStillStepThroughTheEventLoop)
{
    // No clock is passed, so the view uses the application clock, which steps through the event
    // loop.
    LoadingView view(verbatim({"abc"}), DesignIcon::MCPServer::active.image(), milliseconds(0), milliseconds(0),
                     milliseconds(0));
    view.show();
    // Even with zero durations, show() reveals nothing at once; the first step waits for the event
    // loop.
    EXPECT_EQ(view.revealedCount(), 0);
    // Running pending events lets the zero-length wait end and the first grapheme appear.
    QApplication::processEvents();
    EXPECT_GT(view.revealedCount(), 0);
}

TEST_F(LoadingViewTest, RendersForAPerson)
{
    // After 18 of the 29 characters have been typed, the view is hidden so no further step changes
    // the text, and the half-typed state is rendered in both schemes.
    auto view = makeView(verbatim({"Waiting for the companion app"}));
    view->show();
    for (int i = 0; i < 18; ++i) {
        clock_.fire();
    }
    view->hide();
    // The size 320 by 0 fixes the width; the height presumably follows the content.
    EXPECT_TRUE(renders::save(renderPreview(*view, {PreviewTrait::lightMode()}, {320, 0}), "loading-light.png"));
    EXPECT_TRUE(renders::save(renderPreview(*view, {PreviewTrait::darkMode()}, {320, 0}), "loading-dark.png"));
}

}  // namespace
}  // namespace orvanta::design
