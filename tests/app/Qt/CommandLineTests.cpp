#include "app/Qt/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/BuildInfo.h"
#include "platform/InfoDictionary.h"

namespace orvanta {
namespace {

struct Answer {
    std::optional<int> status;
    std::string out;
    std::string errors;
};


std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

QStringList argumentsOf(const std::vector<const char*>& arguments) {
    QStringList list{QStringLiteral("/usr/bin/orvanta-mcp-server")};
    for (const char* argument : arguments) {
        list.append(QString::fromUtf8(argument));
    }
    return list;
}

Answer answer(const std::vector<const char*>& arguments) {
    std::ostringstream out;
    std::ostringstream errors;
    const auto status = answerCommandLine(parseCommandLine(argumentsOf(arguments)), out, errors);
    return {status, out.str(), errors.str()};
}

// Qt's options run the program; those that choose the window system are
// handed to the probe as the variables Qt would read without them.
TEST(CommandLine, RunsWithNoArgumentsAndWithQtsOwnOptions) {
    using Environment = std::vector<std::pair<std::string, std::string>>;
    const struct {
        std::vector<const char*> arguments;
        Environment environment;
    } cases[] = {
        {{}, {}},
        {{"-platform", "offscreen"}, {{"QT_QPA_PLATFORM", "offscreen"}}},
        {{"--platform", "wayland;xcb"}, {{"QT_QPA_PLATFORM", "wayland;xcb"}}},
        {{"-platform=offscreen", "-display", ":1"}, {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":1"}}},
        {{"-style=fusion", "-reverse", "-qwindowtitle", "Orvanta", "-widgetcount"}, {}},
        {{"--"}, {}},
    };
    for (const auto& testCase : cases) {
        const auto commandLine = parseCommandLine(argumentsOf(testCase.arguments));
        SCOPED_TRACE(commandLine.mistake);
        EXPECT_EQ(commandLine.action, CommandLine::Action::run);
        EXPECT_EQ(commandLine.program, "orvanta-mcp-server");
        EXPECT_EQ(commandLine.windowSystemEnvironment, testCase.environment);
        std::ostringstream out;
        EXPECT_EQ(answerCommandLine(commandLine, out, out), std::nullopt);
        EXPECT_EQ(out.str(), "");
    }
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
    platform::ScopedMainBundleInfo info({{"CFBundleShortVersionString", "1.2"}, {"CFBundleVersion", "34"}});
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
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80U) << line;
    }
}

TEST(CommandLine, AMistakeIsOneLineAndTheUsageOnStandardErrorWithStatusTwo) {
    const auto help = answer({"--help"}).out;
    const auto start = help.find("Options:\n");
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
        EXPECT_EQ(answered.status, commandLineMistakeStatus);
        EXPECT_EQ(answered.out, "");
        EXPECT_EQ(answered.errors, testCase.line + "\nUsage: orvanta-mcp-server [OPTION]...\n" + options);
    }
}

}  // namespace
}  // namespace orvanta
