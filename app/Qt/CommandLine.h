#pragma once
// The program's command line. --help and --version answer and end the
// process before anything else happens; an option or an argument it does not
// know ends it with status 2. Qt's own options (-platform NAME and the like)
// are passed on to Qt. Parsed before any Qt application exists: one is made
// only once the window system has been chosen, which these answers must not
// do. -platform and -display go to that choice (app/WindowSystemChoice.h),
// and Qt gets them back from it.

#include <QStringList>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/WindowSystemChoice.h"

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
    // With run: what -platform and -display say.
    WindowSystemOptions windowSystem;
    // With run: the program as it was run, then Qt's other options in the
    // order given, each written as Qt reads it ("-style", "fusion").
    std::vector<std::string> qtArguments;

    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// `arguments` as main() has them, the program first.
[[nodiscard]] CommandLine parseCommandLine(const QStringList& arguments);

// Answers a command line that asks for no run: the help or the version on
// `out`, a mistake and the usage on `errors`. Returns the exit status, or
// nothing when the program is to run.
[[nodiscard]] std::optional<int> answerCommandLine(const CommandLine& commandLine, std::ostream& out,
                                                   std::ostream& errors);

// What Qt's application is made with: the command line's Qt arguments, with
// the chosen window system's -platform and -display right after the program,
// where Qt has read them before the options whose meaning depends on the
// platform. Without a window system, the command line's alone.
[[nodiscard]] std::vector<std::string> argumentsForQt(const CommandLine& commandLine,
                                                      const WindowSystemChoice& windowSystem);

// main()'s arguments as a list.
[[nodiscard]] QStringList argumentList(int argc, char** argv);

}  // namespace orvanta
