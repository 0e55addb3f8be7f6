/*
 * Tests the Qt front end's command line. parseCommandLine turns the arguments into an action, a
 * window-system choice and the arguments kept for Qt. answerCommandLine writes help, a version or
 * a mistake and returns an exit status, or no status when the program should run. argumentsForQt
 * rebuilds Qt's argument list with the chosen window system placed first. The help text is checked
 * against the names the code uses, an 80-column limit and the list of options Qt reads.
 */
#include "app/Qt/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/BuildInfo.h"
#include "platform/InfoDictionary.h"

namespace orvanta {
namespace {

struct Answer {
    // No status means that the program goes on to run.
    std::optional<int> status;
    std::string out;
    std::string errors;
};

std::string firstLine(const std::string& text) {
    // If there is no newline, find returns npos and substr keeps the whole text.
    return text.substr(0, text.find('\n'));
}

QStringList argumentsOf(const std::vector<const char*>& arguments) {
    // The program path comes first, as argv[0] would. Only its base name is reported as the
    // program.
    QStringList list{QStringLiteral("/usr/bin/orvanta-mcp-server")};
    for (const char* argument : arguments) {
        list.append(QString::fromUtf8(argument));
    }
    return list;
}

Answer answer(const std::vector<const char*>& arguments) {
    std::ostringstream out;
    std::ostringstream errors;
    // Help and the version go to out, and a mistake goes to errors, so the tests can tell the two
    // streams apart.
    const auto status = answerCommandLine(parseCommandLine(argumentsOf(arguments)), out, errors);
    return {status, out.str(), errors.str()};
}

const std::string program = "/usr/bin/orvanta-mcp-server";

// Every option Qt 6.4 reads from its arguments (QGuiApplication, QApplication
// and the X11 platform), by what follows it.
const std::vector<std::string> qtOptionsWithAValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "qmljsdebugger", "title", "icon", "name",
    "visual",
};
// These take no value, so "=v" after one of them is a mistake.
const std::vector<std::string> qtSwitches = {"reverse", "widgetcount", "testability", "nograb", "dograb"};

// Qt's options run the program. -platform and -display go to the window
// system's choice; the others are kept for Qt as Qt reads them, in order.
TEST(CommandLine, RunsWithNoArgumentsAndWithQtsOwnOptions) {
    using Arguments = std::vector<std::string>;
    // An absent display, for the cases that choose only a platform.
    const std::optional<std::string> unset;
    const struct {
        std::vector<const char*> arguments;
        WindowSystemOptions windowSystem;
        Arguments qtArguments;
    } cases[] = {
        {{}, {}, {program}},
        {{"-platform", "offscreen"}, {"offscreen", unset}, {program}},
        {{"--platform", "wayland;xcb"}, {"wayland;xcb", unset}, {program}},
        {{"-platform=offscreen", "-display", ":1"}, {"offscreen", ":1"}, {program}},
        {{"-platform", "xcb", "--platform=offscreen"}, {"offscreen", unset}, {program}},
        {{"-style=fusion", "-reverse", "-qwindowtitle", "Orvanta", "-widgetcount"},
         {},
         {program, "-style", "fusion", "-reverse", "-qwindowtitle", "Orvanta", "-widgetcount"}},
        {{"-name", "x", "-platform", "offscreen", "--title=y", "-nograb", "-title", "z"},
         {"offscreen", unset},
         {program, "-name", "x", "-title", "y", "-nograb", "-title", "z"}},
        {{"--"}, {}, {program}},
    };
    for (const auto& testCase : cases) {
        const auto commandLine = parseCommandLine(argumentsOf(testCase.arguments));
        // The trace shows the parser's mistake, if any, when a case fails.
        SCOPED_TRACE(commandLine.mistake);
        EXPECT_EQ(commandLine.action, CommandLine::Action::run);
        EXPECT_EQ(commandLine.program, "orvanta-mcp-server");
        EXPECT_EQ(commandLine.windowSystem, testCase.windowSystem);
        EXPECT_EQ(commandLine.qtArguments, testCase.qtArguments);
        std::ostringstream out;
        // Both streams are the same buffer, so any output at all fails the check.
        EXPECT_EQ(answerCommandLine(commandLine, out, out), std::nullopt);
        EXPECT_EQ(out.str(), "");
    }
}

// Each of Qt's options runs the program with its value, given apart or after
// "=", and is refused without one; a switch is refused with one.
TEST(CommandLine, EveryOptionQtReadsIsAcceptedAndPassedOn) {
    for (const auto& name : qtOptionsWithAValue) {
        SCOPED_TRACE(name);
        const std::string option = "-" + name;
        const bool chooses = name == "platform" || name == "display";
        // Three forms: the value given apart, after "=", and after "=" with two dashes.
        const std::vector<std::vector<std::string>> forms = {{option, "v"}, {option + "=v"}, {"-" + option + "=v"}};
        for (const auto& arguments : forms) {
            std::vector<const char*> pointers;
            for (const auto& argument : arguments) {
                pointers.push_back(argument.c_str());
            }
            const auto commandLine = parseCommandLine(argumentsOf(pointers));
            ASSERT_EQ(commandLine.action, CommandLine::Action::run) << commandLine.mistake;
            // -platform and -display are taken out as the window system's choice, and every other
            // option is kept as a separate value.
            const auto kept = chooses ? std::vector<std::string>{program} : std::vector<std::string>{program, option, "v"};
            EXPECT_EQ(commandLine.qtArguments, kept);
            EXPECT_EQ(commandLine.windowSystem.platform, name == "platform" ? std::optional<std::string>("v")
                                                                             : std::nullopt);
            EXPECT_EQ(commandLine.windowSystem.display, name == "display" ? std::optional<std::string>("v")
                                                                           : std::nullopt);
        }
        // The option alone, with nothing after it.
        const auto missing = parseCommandLine(argumentsOf({option.c_str()}));
        EXPECT_EQ(missing.action, CommandLine::Action::refuse);
        EXPECT_EQ(missing.mistake, "Missing value after '" + option + "'.");
    }
    for (const auto& name : qtSwitches) {
        SCOPED_TRACE(name);
        const std::string option = "-" + name;
        const auto commandLine = parseCommandLine(argumentsOf({option.c_str()}));
        ASSERT_EQ(commandLine.action, CommandLine::Action::run) << commandLine.mistake;
        EXPECT_EQ(commandLine.qtArguments, (std::vector<std::string>{program, option}));
        // A switch given a value is refused, never passed on to Qt.
        const auto valued = parseCommandLine(argumentsOf({(option + "=v").c_str()}));
        EXPECT_EQ(valued.action, CommandLine::Action::refuse);
        EXPECT_EQ(valued.mistake, "Unexpected value after '" + option + "'.");
    }
}

// The window system chosen comes first, where Qt reads it before the options
// whose meaning depends on the platform; without one, Qt gets no -platform.
TEST(CommandLine, QtGetsTheChosenWindowSystemInsteadOfTheCommandLines) {
    // The command line asks for -platform xcb;offscreen and -display :4711, but the choice passed
    // below decides what Qt gets.
    const auto commandLine = parseCommandLine(
        argumentsOf({"-style=fusion", "-platform", "xcb;offscreen", "-name", "x", "-display", ":4711"}));
    const struct {
        const char* name;
        WindowSystemChoice choice;
        std::vector<std::string> qtArguments;
    } cases[] = {
        {"offscreen", WindowSystem{"offscreen", std::nullopt},
         {program, "-platform", "offscreen", "-style", "fusion", "-name", "x"}},
        {"another display", WindowSystem{"xcb", ":0"},
         {program, "-platform", "xcb", "-display", ":0", "-style", "fusion", "-name", "x"}},
        {"none", unexpected(std::string("the X display :4711 cannot be opened")),
         {program, "-style", "fusion", "-name", "x"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(argumentsForQt(commandLine, testCase.choice), testCase.qtArguments);
    }
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
    // The version line is built from both keys, "1.2" and "34", as "1.2 (34)".
    platform::ScopedMainBundleInfo info({{"CFBundleShortVersionString", "1.2"}, {"CFBundleVersion", "34"}});
    // The output of --help is the reference that the short forms must match exactly.
    const auto help = answer({"--help"});
    const struct {
        std::vector<const char*> arguments;
        std::string out;
    } cases[] = {
        {{"-h"}, help.out},
        {{"-help"}, help.out},
        {{"-platform", "offscreen", "--help"}, help.out},
        {{"--version"}, "OrvantaMCPServer 1.2 (34)\n"},
        {{"-v"}, "OrvantaMCPServer 1.2 (34)\n"},
        {{"--version", "-platform", "offscreen"}, "OrvantaMCPServer 1.2 (34)\n"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.arguments[0]);
        const auto answered = answer(testCase.arguments);
        EXPECT_EQ(answered.status, 0);
        EXPECT_EQ(answered.out, testCase.out);
        EXPECT_EQ(answered.errors, "");
    }
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(firstLine(help.out), "Usage: orvanta-mcp-server [OPTION]...");
}

// What the help names comes from the code that uses it: the URL, the
// variable, the settings file, the login entry and the runtime folder.
TEST(CommandLine, HelpNamesTheURLTheEnvironmentTheFilesAndTheExitStatuses) {
    const std::string help = answer({"--help"}).out;
    // Built from the build's identifiers, so the help stays in step with the names the code uses.
    const std::string server = platform::build::serverBundleIdentifier;
    const std::string service = std::string(platform::build::bundleIdentifier) + ".MCPService";
    for (const std::string& expected : {
             std::string("\n  http://127.0.0.1:8723/mcp\n"),
             std::string("\nOptions:\n  -h, --help         Print this help and exit.\n"
                         "  -v, --version      Print the version and exit.\n"),
             std::string("-platform NAME,"),
             std::string("\nEnvironment:\n  ORVANTA_MCP_PORT "),
             std::string("\n  XDG_CONFIG_HOME "),
             std::string("\n  XDG_RUNTIME_DIR "),
             std::string("\n  XPC_SERVICE_NAME "),
             std::string("\nFiles:\n  $XDG_CONFIG_HOME/" + server + "/defaults.json\n"),
             "\n  $XDG_CONFIG_HOME/autostart/" + service + ".desktop\n",
             "\n  $XDG_RUNTIME_DIR/" + service + "\n",
             "\n  $XDG_RUNTIME_DIR/" + server + ".running/\n",
             std::string("\nExit status:\n  0  "),
             std::string("\n  1  "),
             std::string("\n  2  "),
         }) {
        EXPECT_NE(help.find(expected), std::string::npos) << expected;
    }
    std::istringstream lines(help);
    // No line of the help may be wider than 80 columns.
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80U) << line;
    }
}

// A first start reads the settings of versions that kept them in the
// companion's folder: the help lists that file with the others.
TEST(CommandLine, HelpListsTheEarlierSettingsFile) {
    const std::string help = answer({"--help"}).out;
    const auto files = help.find("\nFiles:\n");
    // The help also lists the settings file kept under the companion's identifier.
    const auto earlier =
        help.find("\n  $XDG_CONFIG_HOME/" + std::string(platform::build::bundleIdentifier) + "/defaults.json\n");
    ASSERT_NE(files, std::string::npos);
    ASSERT_NE(earlier, std::string::npos);
    EXPECT_GT(earlier, files);
    EXPECT_LT(earlier, help.find("\nExit status:\n"));
    // The entry's description runs up to the next line that starts a file entry, "\n  $".
    const auto description = help.substr(earlier, help.find("\n  $", earlier + 1) - earlier);
    EXPECT_NE(description.find("first start"), std::string::npos) << description;
}

TEST(CommandLine, HelpListsEveryOptionQtReads) {
    const std::string help = answer({"--help"}).out;
    const auto start = help.find("Options:\n");
    const auto options = help.substr(start, help.find("\n\nEnvironment:") - start);
    for (const auto& name : qtOptionsWithAValue) {
        // An option that takes a value is followed by an upper-case name for it, and then by a
        // comma, semicolon or period.
        EXPECT_TRUE(std::regex_search(options, std::regex("\\s-" + name + " [A-Z]+[,;.]"))) << name;
    }
    for (const auto& name : qtSwitches) {
        // A switch is followed directly by the punctuation, with no value name.
        EXPECT_TRUE(std::regex_search(options, std::regex("\\s-" + name + "[,;.]"))) << name;
    }
}

TEST(CommandLine, AMistakeIsOneLineAndTheUsageOnStandardErrorWithStatusTwo) {
    const auto help = answer({"--help"}).out;
    const auto start = help.find("Options:\n");
    // The slice keeps the newline before the blank line, so the expected error text ends just as
    // the usage does.
    const auto options = help.substr(start, help.find("\n\nEnvironment:") + 1 - start);
    const struct {
        std::vector<const char*> arguments;
        std::string line;
    } cases[] = {
        {{"--nonsense"}, "orvanta-mcp-server: Unknown option 'nonsense'."},
        {{"-x"}, "orvanta-mcp-server: Unknown option 'x'."},
        {{"stray"}, "orvanta-mcp-server: Unexpected argument 'stray'."},
        {{"-platform", "offscreen", "stray"}, "orvanta-mcp-server: Unexpected argument 'stray'."},
        {{"--", "--help"}, "orvanta-mcp-server: Unexpected argument '--help'."},
        {{"-platform"}, "orvanta-mcp-server: Missing value after '-platform'."},
        {{"--help=all"}, "orvanta-mcp-server: Unexpected value after '--help'."},
        {{"--help", "--nonsense"}, "orvanta-mcp-server: Unknown option 'nonsense'."},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.line);
        const auto answered = answer(testCase.arguments);
        // Every mistake gives commandLineMistakeStatus, writes nothing on standard output, and
        // prints its line followed by the usage and options.
        EXPECT_EQ(answered.status, commandLineMistakeStatus);
        EXPECT_EQ(answered.out, "");
        EXPECT_EQ(answered.errors, testCase.line + "\nUsage: orvanta-mcp-server [OPTION]...\n" + options);
    }
}

}  // namespace
}  // namespace orvanta
