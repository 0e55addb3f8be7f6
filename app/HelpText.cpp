/*
 * Assembles the --help text. helpText joins the usage line, the description, the given options and
 * the environment, files and exit-status sections. Each of the last three sections is a heading
 * line followed by rows from helpRow. helpRow pads a name to column 21, and wrapped then breaks
 * the description, split by wordsOf, so that no line passes 79 characters. Names, ports and paths
 * come from the constants and objects the program itself uses.
 */
#include "app/HelpText.h"

#include <algorithm>
#include <filesystem>

#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPServerConfiguration.h"
#include "OrvantaMCPService/Records/MCPHTTPEndpoint.h"
#include "OrvantaMCPService/Records/ServiceConstants.h"
#include "app/StatusMenu.h"
#include "platform/AutostartAgentService.h"
#include "platform/BuildInfo.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

namespace orvanta {

namespace {

// Every line of the help is at most this long.
constexpr std::size_t lineWidth = 79;
// Where every line of a row's description starts.
constexpr std::size_t descriptionColumn = 21;

// Splits on single blanks only: a run of blanks yields no empty words, and a line feed stays
// inside a word. For example, "a  b" gives "a" and "b".
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) {
            words.emplace_back(text.substr(start, end - start));
        }
        // After the last word this steps past the text's end, because find gave npos and min made
        // it the size, and the loop stops.
        start = end + 1;
    }
    return words;
}

// `words` joined by blanks after `start`; wherever the next word would pass
// lineWidth, a new line after `indent` blanks.
std::string wrapped(std::string start, const std::vector<std::string>& words, std::size_t indent) {
    std::string text;
    std::string line = std::move(start);
    bool lineHasWord = false;
    for (const auto& word : words) {
        // The first word on a line is placed whatever its length, so a word longer than a line is
        // never split. A break comes only before a later word: at 75 characters, a six-letter word
        // needs 75+1+6 = 82 > 79, so it starts the next line.
        if (lineHasWord && line.size() + 1 + word.size() > lineWidth) {
            text += line;
            text += '\n';
            // Continuation lines begin with `indent` blanks, so they line up under the first
            // line's description.
            line.assign(indent, ' ');
            lineHasWord = false;
        }
        if (lineHasWord) {
            line += ' ';
        }
        line += word;
        lineHasWord = true;
    }
    // The last line always gets its line feed, even when `words` is empty.
    text += line;
    text += '\n';
    return text;
}

// Where the settings and the login entry go, said of $XDG_CONFIG_HOME rather
// than of this user's folder: the manual page is made from this text.
std::string inConfigurationFolder(const std::filesystem::path& file) {
    // The path below the configuration folder, written after the variable's name, so the text does
    // not name this user's home.
    return "$XDG_CONFIG_HOME/" + file.lexically_relative(platform::configurationFolder()).string();
}

std::string defaultURL() {
    // Formatted by the same configuration and endpoint record the server uses, at the default
    // port.
    const auto configuration = MCPHTTPServerConfiguration::forPort(MCPHTTPServerConfiguration::defaultPort);
    return MCPHTTPEndpoint{configuration.host, configuration.port, configuration.path}.urlString();
}

std::string description() {
    // The URL stands on its own line, indented two blanks, between blank lines.
    return "Lets AI assistants ask about your build runs through the Model Context\n"
           "Protocol (MCP). A tray application that serves five read-only tools over\n"
           "MCP's streamable-HTTP transport at\n"
           "\n"
           "  " + defaultURL() + "\n"
           "\n"
           "and forwards every question to the Orvanta companion application on the\n"
           "same machine over a local socket. It holds no credentials and calls no web\n"
           "service itself. One copy runs per user: a copy started while another runs\n"
           "says so in its log and ends.\n";
}

std::string environment() {
    // The default port appears twice in the port row: once as the last choice, once as the port
    // tried when the chosen one is taken.
    const std::string fallback = std::to_string(MCPHTTPServerConfiguration::defaultPort);
    std::string port = "The endpoint's port, 1 to 65535, instead of the stored one or ";
    port += fallback;
    port += ". When that port is taken, ";
    port += fallback;
    port += " is tried instead.";
    std::string runtime = "The runtime folder, when it is a private folder of the user's; else /run/user/UID when "
                          "that is one, else /tmp/";
    runtime += ServiceConstants::machServiceName;
    runtime += "-UID/.";

    std::string text = "Environment:\n";
    text += helpRow(MCPHTTPServerConfiguration::portEnvironmentVariable, port);
    text += helpRow("XDG_CONFIG_HOME", "The folder of the settings and of the login entry (~/.config when unset).");
    text += helpRow("XDG_RUNTIME_DIR", runtime);
    text += helpRow(platform::launchAgentVariable,
                    "Set by the login entry: a copy started with it (not empty, not \"0\") asks a running copy to "
                    "quit and takes over.");
    text += helpRow("DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM",
                    "The window system. Without a usable one the program serves without a tray icon.");
    text += helpRow(platform::debugLogVariable, "1 adds debug records to the log.");
    return text;
}

std::string files() {
    const auto entry = platform::AutostartAgentService::forPlistName(ServiceConstants::launchAgentPlistName);
    std::string socket = "$XDG_RUNTIME_DIR/";
    socket += ServiceConstants::machServiceName;
    std::string running = "$XDG_RUNTIME_DIR/";
    running += platform::build::serverBundleIdentifier;
    running += ".running/";

    std::string text = "Files:\n";
    // The settings files the program reads, both shown under $XDG_CONFIG_HOME.
    text += helpRow(inConfigurationFolder(platform::UserDefaults::standard().file()),
                    "The settings: the port the companion moved the endpoint to, and what the login entry was "
                    "written for.");
    text += helpRow(inConfigurationFolder(platform::UserDefaults::previousStandard().file()),
                    "An earlier version's settings, in the companion's folder: the first start carries their port "
                    "and what the login entry was written for over into the settings above.");
    text += helpRow(inConfigurationFolder(entry.entryFile()),
                    "The login entry, written at the first start and again when the program's version, place or "
                    "build changes.");
    text += helpRow(socket, "The local socket the companion application connects to.");
    text += helpRow(running, "A lock file for each running copy, holding its endpoint's URL.");
    return text;
}

std::string exitStatuses() {
    std::string quit = "Quit from the menu (";
    // The menu's own quit title, so the help names the item as it appears.
    quit += quitTitle();
    quit += ") or by SIGTERM, SIGINT or SIGHUP; also when another copy runs, and after --help or --version.";

    std::string text = "Exit status:\n";
    text += helpRow("0", quit);
    text += helpRow("1", "The local socket could not be opened (the reason goes to standard error), or the X "
                         "server went away while the program ran.");
    text += helpRow("2", "The command line holds an unknown option or an argument.");
    return text;
}

}  // namespace

std::string usageLine(std::string_view program) {
    return "Usage: " + std::string(program) + " [OPTION]...\n";
}

std::string helpRow(std::string_view name, std::string_view description) {
    std::string named = "  ";
    named += name;
    // Two blanks at least between a name and its description: the manual
    // page tells them apart by that.
    if (named.size() + 2 > descriptionColumn) {
        // A name longer than 17 characters leaves fewer than two blanks before column 21. It then
        // takes a line of its own, and the description starts on the next line at column 21, as it
        // does for "DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM".
        named += '\n';
        return named + wrapped(std::string(descriptionColumn, ' '), wordsOf(description), descriptionColumn);
    }
    // A shorter name is padded: "  XDG_CONFIG_HOME" is 17 characters, so four blanks follow it.
    named.resize(descriptionColumn, ' ');
    return wrapped(std::move(named), wordsOf(description), descriptionColumn);
}

std::string helpParagraph(const std::vector<std::string>& words) {
    // No start text and no indent, so every line of the paragraph starts in the first column.
    return wrapped({}, words, 0);
}

std::string helpText(std::string_view program, std::string_view options) {
    // The "\n" after each part leaves one blank line between sections that end in their own line
    // feed.
    return usageLine(program) + description() + "\n" + std::string(options) + "\n" + environment() + "\n" + files() +
           "\n" + exitStatuses();
}

}  // namespace orvanta
