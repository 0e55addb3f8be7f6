#include "app/Qt/CommandLine.h"

#include <QCommandLineParser>

#include <algorithm>
#include <filesystem>
#include <map>
#include <span>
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

// Qt's own options, as Qt 6 reads them in QGuiApplication and QApplication,
// then those of its X11 platform; Qt takes them out of its arguments itself.
// Those with a value name take the next argument, or the text after "=".
struct QtOption {
    const char* name;
    const char* valueName;  // nullptr: a switch
};
constexpr QtOption qtOptions[] = {
    {"platform", "NAME"},           {"platformpluginpath", "PATH"}, {"platformtheme", "NAME"},
    {"plugin", "NAME"},             {"geometry", "GEOMETRY"},       {"qwindowgeometry", "GEOMETRY"},
    {"qwindowicon", "ICON"},        {"qwindowtitle", "TITLE"},      {"session", "ID"},
    {"style", "STYLE"},             {"stylesheet", "FILE"},         {"qmljsdebugger", "SETTINGS"},
    {"reverse", nullptr},           {"widgetcount", nullptr},       {"title", "TITLE"},
    {"icon", "ICON"},               {"testability", nullptr},
};
constexpr QtOption x11Options[] = {
    {"display", "DISPLAY"}, {"name", "NAME"}, {"visual", "ID"}, {"nograb", nullptr}, {"dograb", nullptr},
};

// The options that choose the window system: the choice gives them to Qt.
const QString platformOption = QStringLiteral("platform");
const QString displayOption = QStringLiteral("display");

void addOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption(helpOption.names));
    parser.addOption(QCommandLineOption(versionOption.names));
    const auto add = [&parser](const QtOption& option) {
        QCommandLineOption qt(QString::fromLatin1(option.name));
        if (option.valueName != nullptr) {
            qt.setValueName(QString::fromLatin1(option.valueName));
        }
        parser.addOption(qt);
    };
    std::ranges::for_each(qtOptions, add);
    std::ranges::for_each(x11Options, add);
}

// Each option by name, with its value: an option and its value stay
// together, as one word of the paragraph.
void addNames(std::vector<std::string>& words, std::span<const QtOption> options, char last) {
    for (const auto& option : options) {
        std::string word = std::string("-") + option.name;
        if (option.valueName != nullptr) {
            word += ' ';
            word += option.valueName;
        }
        word += ',';
        words.push_back(std::move(word));
    }
    words.back().back() = last;
}

// The Options section: ours with their descriptions, then Qt's by name.
std::string optionsSection() {
    std::string text = "Options:\n";
    for (const Option* option : {&helpOption, &versionOption}) {
        std::string names = "-";
        names += option->names[0].toStdString();
        names += ", --";
        names += option->names[1].toStdString();
        text += helpRow(names, option->description);
    }
    std::vector<std::string> words = {"Qt's", "own", "options", "are", "accepted", "as", "well", "and",
                                      "passed", "on", "to", "Qt:"};
    addNames(words, qtOptions, ';');
    words.insert(words.end(), {"and", "those", "of", "its", "X11", "platform:"});
    addNames(words, x11Options, '.');
    return text + helpParagraph(words);
}

// Qt's options other than those that choose the window system, in the order
// given, each written as Qt reads it: "-name" and its value apart, whether
// it came as "--name=value" or otherwise.
std::vector<std::string> qtOptionArguments(const QCommandLineParser& parser) {
    std::vector<std::string> arguments;
    std::map<QString, qsizetype> valuesTaken;
    for (const QString& name : parser.optionNames()) {
        if (name == platformOption || name == displayOption) {
            continue;
        }
        arguments.emplace_back("-");
        arguments.back() += name.toStdString();
        if (const auto values = parser.values(name); !values.isEmpty()) {  // none for a switch
            arguments.push_back(values.at(valuesTaken[name]++).toStdString());
        }
    }
    return arguments;
}

std::optional<std::string> valueOf(const QCommandLineParser& parser, const QString& option) {
    return parser.isSet(option) ? std::optional(parser.value(option).toStdString()) : std::nullopt;
}

std::string programName(const QStringList& arguments) {
    return arguments.isEmpty() ? std::string("orvanta-mcp-server")
                               : std::filesystem::path(arguments.first().toStdString()).filename().string();
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    const auto commandLine = [program = programName(arguments)](CommandLine::Action action, std::string mistake = {}) {
        return CommandLine{action, program, std::move(mistake), {}, {}};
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
    run.windowSystem = {valueOf(parser, platformOption), valueOf(parser, displayOption)};
    run.qtArguments = {arguments.isEmpty() ? run.program : arguments.first().toStdString()};
    const auto options = qtOptionArguments(parser);
    run.qtArguments.insert(run.qtArguments.end(), options.begin(), options.end());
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

std::vector<std::string> argumentsForQt(const CommandLine& commandLine, const WindowSystemChoice& windowSystem) {
    std::vector<std::string> arguments = commandLine.qtArguments;
    if (windowSystem) {
        const auto chosen = windowSystem->qtArguments();
        arguments.insert(arguments.begin() + (arguments.empty() ? 0 : 1), chosen.begin(), chosen.end());
    }
    return arguments;
}

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

}  // namespace orvanta
