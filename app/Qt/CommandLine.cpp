#include "app/Qt/CommandLine.h"

#include <QCommandLineParser>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "OrvantaMCPService/Versions/VersionText.h"
#include "app/HelpText.h"
#include "app/StatusMenu.h"

namespace orvanta {

namespace {

struct Option {
    QStringList names;
    const char* description;
};

const Option helpOption{{QStringLiteral("h"), QStringLiteral("help")}, "Print this help and exit."};
const Option versionOption{{QStringLiteral("v"), QStringLiteral("version")}, "Print the version and exit."};

// Qt's own options, as Qt documents them for QGuiApplication and
// QApplication on Linux; Qt takes them out of the arguments itself. Those
// with a value name take the next argument, or the text after "=".
struct QtOption {
    const char* name;
    const char* valueName;  // nullptr: a switch
};
constexpr QtOption qtOptions[] = {
    {"platform", "NAME"},           {"platformpluginpath", "PATH"}, {"platformtheme", "NAME"},
    {"plugin", "NAME"},             {"display", "DISPLAY"},         {"geometry", "GEOMETRY"},
    {"qwindowgeometry", "GEOMETRY"}, {"qwindowicon", "ICON"},       {"qwindowtitle", "TITLE"},
    {"session", "ID"},              {"style", "STYLE"},             {"stylesheet", "FILE"},
    {"qmljsdebugger", "SETTINGS"},  {"reverse", nullptr},           {"widgetcount", nullptr},
};

// Qt's options that choose the window system, and the variable Qt reads
// when they are not given.
constexpr std::pair<const char*, const char*> windowSystemVariables[] = {
    {"platform", "QT_QPA_PLATFORM"},
    {"display", "DISPLAY"},
};

void addOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption(helpOption.names));
    parser.addOption(QCommandLineOption(versionOption.names));
    for (const auto& option : qtOptions) {
        QCommandLineOption qt(QString::fromLatin1(option.name));
        if (option.valueName != nullptr) {
            qt.setValueName(QString::fromLatin1(option.valueName));
        }
        parser.addOption(qt);
    }
}

// `words` joined by blanks into lines of at most 78 characters.
std::string wrapped(const std::vector<std::string>& words) {
    std::string text;
    std::string line;
    for (const auto& word : words) {
        if (!line.empty() && line.size() + 1 + word.size() > 78) {
            text += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return text + line + "\n";
}

// The Options section: ours with their descriptions, then Qt's by name.
std::string optionsSection() {
    std::string text = "Options:\n";
    for (const Option* option : {&helpOption, &versionOption}) {
        std::string names = "  -" + option->names[0].toStdString() + ", --" + option->names[1].toStdString();
        names.resize(21, ' ');
        text += names + option->description + "\n";
    }
    std::vector<std::string> words = {"Qt's", "own", "options", "are", "accepted", "as", "well:"};
    for (const auto& option : qtOptions) {
        // An option and its value stay on one line.
        words.push_back(std::string("-") + option.name + (option.valueName ? std::string(" ") + option.valueName : "") +
                        ",");
    }
    words.back().back() = '.';
    return text + wrapped(words);
}

std::string programName(const QStringList& arguments) {
    return arguments.isEmpty() ? std::string("orvanta-mcp-server")
                               : std::filesystem::path(arguments.first().toStdString()).filename().string();
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    const auto commandLine = [program = programName(arguments)](CommandLine::Action action, std::string mistake = {}) {
        return CommandLine{action, program, std::move(mistake), {}};
    };
    QCommandLineParser parser;
    // Qt's options are single-dash words ("-platform"); "-h" and "-v" are
    // one-letter words of that kind.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOptions(parser);
    if (!parser.parse(arguments)) {
        return commandLine(CommandLine::Action::refuse, parser.errorText().toStdString());
    }
    if (parser.isSet(helpOption.names[0])) {
        return commandLine(CommandLine::Action::showHelp);
    }
    if (parser.isSet(versionOption.names[0])) {
        return commandLine(CommandLine::Action::showVersion);
    }
    if (const auto positional = parser.positionalArguments(); !positional.isEmpty()) {
        return commandLine(CommandLine::Action::refuse,
                           std::string("Unexpected argument '") + positional.first().toStdString() + "'.");
    }
    auto run = commandLine(CommandLine::Action::run);
    for (const auto& [option, variable] : windowSystemVariables) {
        if (parser.isSet(QString::fromLatin1(option))) {
            run.windowSystemEnvironment.emplace_back(variable, parser.value(QString::fromLatin1(option)).toStdString());
        }
    }
    return run;
}

std::optional<int> answerCommandLine(const CommandLine& commandLine, std::ostream& out, std::ostream& errors) {
    const std::string& program = commandLine.program;
    switch (commandLine.action) {
    case CommandLine::Action::run: return std::nullopt;
    case CommandLine::Action::showHelp: out << helpText(program, optionsSection()) << std::flush; return 0;
    case CommandLine::Action::showVersion: out << menuTitle(versionText()) << std::endl; return 0;
    case CommandLine::Action::refuse:
        errors << program << ": " << commandLine.mistake << "\n"
               << usageLine(program) << optionsSection() << std::flush;
        return commandLineMistakeStatus;
    }
    return std::nullopt;
}

void exportWindowSystemEnvironment(const CommandLine& commandLine) {
    for (const auto& [name, value] : commandLine.windowSystemEnvironment) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

}  // namespace orvanta
