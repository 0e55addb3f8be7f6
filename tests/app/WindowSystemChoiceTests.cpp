/*
 * Tests chooseWindowSystem, which picks a Qt platform, and for X11 a display, from the
 * command-line options and environment values in a WindowSystemRequest. It keeps only candidates
 * that a probe says answer. Here the probe is a fake built from the set of names that answer. The
 * result is either a WindowSystem, whose qtArguments gives the "-platform" and "-display"
 * arguments, or the reason that no system was chosen.
 */
#include "app/WindowSystemChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvanta {
namespace {

// A probe at which only `answering` answer: an X11 platform named with the
// display it is asked about ("xcb :1"), any other by its name alone.
PlatformProbe probeAnswering(std::set<std::string> answering) {
    // The set is moved into the lambda, so the probe owns it after probeAnswering returns.
    return [answering = std::move(answering)](const std::string& platform,
                                              const std::string& xDisplay) -> std::optional<std::string> {
        // X11 names are asked together with their display, for example "xcb:nodrag" at ":0"
        // becomes "xcb:nodrag :0". An empty display gives "xcb ", which is why the "X11 without a
        // display" case lists that name.
        const std::string asked = platform.starts_with("xcb") ? platform + " " + xDisplay : platform;
        if (answering.contains(asked)) {
            // No value means the platform answered. Otherwise the string is the reason it did not,
            // and these reasons make up the failures expected below.
            return std::nullopt;
        }
        return asked + " does not answer";
    };
}

// Builds the failure side of WindowSystemChoice from a reason, so a case can compare against it.
WindowSystemChoice none(std::string reason) {
    return unexpected(std::move(reason));
}

// In these cases, options take precedence over the environment values, and empty values count as
// absent. Lists separated by ";" are narrowed to those that answer, keeping their order, for
// example "wayland;xcb". When none answers, every reason is kept, joined with "; ".
TEST(WindowSystemChoice, TheCommandLineAndTheEnvironmentMakeOneChoice) {
    // The display expected when the chosen platform is not X11, which takes none.
    const std::optional<std::string> unset;
    const struct {
        const char* name;
        WindowSystemRequest request;
        std::set<std::string> answering;
        WindowSystemChoice choice;
        // For example, "wayland;xcb" with ":0" gives "-platform", "wayland;xcb", "-display", ":0".
        std::vector<std::string> qtArguments;  // none without a window system
    } cases[] = {
        {"nothing named", {}, {"offscreen"}, none("neither DISPLAY nor WAYLAND_DISPLAY is set"), {}},
        {"an X display", {.displayVariable = ":0"}, {"xcb :0"}, WindowSystem{"xcb", ":0"},
         {"-platform", "xcb", "-display", ":0"}},
        {"a Wayland session", {.waylandSession = true}, {"wayland"}, WindowSystem{"wayland", unset},
         {"-platform", "wayland"}},
        {"both, Wayland first", {.displayVariable = ":0", .waylandSession = true}, {"wayland", "xcb :0"},
         WindowSystem{"wayland;xcb", ":0"}, {"-platform", "wayland;xcb", "-display", ":0"}},
        {"both, Wayland missing", {.displayVariable = ":0", .waylandSession = true}, {"xcb :0"},
         WindowSystem{"xcb", ":0"}, {"-platform", "xcb", "-display", ":0"}},
        {"the variable's list narrowed to those that answer",
         {.platformVariable = "xcb;offscreen", .displayVariable = ":4711"}, {"offscreen"},
         WindowSystem{"offscreen", unset}, {"-platform", "offscreen"}},
        {"-platform over the variable, with a display nobody answers at",
         {.options = {.platform = "xcb;offscreen"}, .platformVariable = "xcb", .displayVariable = ":4711"},
         {"offscreen", "xcb"}, WindowSystem{"offscreen", unset}, {"-platform", "offscreen"}},
        {"-platform without X11 takes no display", {.options = {.platform = "offscreen"}, .displayVariable = ":0"},
         {"offscreen", "xcb :0"}, WindowSystem{"offscreen", unset}, {"-platform", "offscreen"}},
        {"-display over DISPLAY, and probed",
         {.options = {.display = ":1"}, .platformVariable = "xcb", .displayVariable = ":0"}, {"xcb :1"},
         WindowSystem{"xcb", ":1"}, {"-platform", "xcb", "-display", ":1"}},
        {"-display alone names X11", {.options = {.display = ":1"}}, {"xcb :1"}, WindowSystem{"xcb", ":1"},
         {"-platform", "xcb", "-display", ":1"}},
        {"-display nobody answers at", {.options = {.display = ":4711"}, .displayVariable = ":0"}, {"xcb :0"},
         none("xcb :4711 does not answer"), {}},
        {"X11 without a display", {.platformVariable = "xcb"}, {"xcb "}, none("DISPLAY is not set"), {}},
        {"X11 with Qt's options keeps them", {.options = {.platform = "xcb:nodrag"}, .displayVariable = ":0"},
         {"xcb:nodrag :0"}, WindowSystem{"xcb:nodrag", ":0"}, {"-platform", "xcb:nodrag", "-display", ":0"}},
        {"empty values count as none",
         {.options = {.platform = "", .display = ""}, .platformVariable = "offscreen;;", .displayVariable = ""},
         {"offscreen"}, WindowSystem{"offscreen", unset}, {"-platform", "offscreen"}},
        {"every reason when none answers", {.options = {.platform = "xcb;wayland;minimal"}, .displayVariable = ":0"},
         {}, none("xcb :0 does not answer; wayland does not answer; minimal does not answer"), {}},
    };
    // Each case builds its own probe, so one case's answering set cannot affect another.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto choice = chooseWindowSystem(testCase.request, probeAnswering(testCase.answering));
        EXPECT_EQ(choice, testCase.choice);
        // A failed choice has no qtArguments to call, so it is compared as an empty list.
        EXPECT_EQ(choice ? choice->qtArguments() : std::vector<std::string>{}, testCase.qtArguments);
    }
}

}  // namespace
}  // namespace orvanta
