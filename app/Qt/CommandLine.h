#pragma once
// The program's command line. --help and --version answer and end the
// process before anything else happens; an option or an argument it does not
// know ends it with status 2. Qt's own options (-platform NAME and the like)
// are let through for Qt. Parsed before any Qt application exists: one is
// made only once the window system has been probed, which these answers
// must not do. The probe reads the environment only, so the options that
// choose the window system are handed to it as the variables Qt would
// otherwise read.

#include <QStringList>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace orvanta {

// The status of a command line that holds an unknown option or an argument.
inline constexpr int commandLineMistakeStatus = 2;

struct CommandLine {
    enum class Action { run, showHelp, showVersion, refuse };
    Action action = Action::run;
    // The name the program was run by, without its folder.
    std::string program;
    // With refuse: what was not understood, one sentence.
    std::string mistake;
    // With run: the variables that say what -platform and -display say
    // (QT_QPA_PLATFORM, DISPLAY), by name.
    std::vector<std::pair<std::string, std::string>> windowSystemEnvironment;

    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// `arguments` as main() has them, the program first.
[[nodiscard]] CommandLine parseCommandLine(const QStringList& arguments);

// Answers a command line that asks for no run: the help or the version on
// `out`, a mistake and the usage on `errors`. Returns the exit status, or
// nothing when the program is to run.
[[nodiscard]] std::optional<int> answerCommandLine(const CommandLine& commandLine, std::ostream& out,
                                                   std::ostream& errors);

// Sets the command line's window-system variables, for the probe and Qt.
void exportWindowSystemEnvironment(const CommandLine& commandLine);

// main()'s arguments as a list.
[[nodiscard]] QStringList argumentList(int argc, char** argv);

}  // namespace orvanta
