#include "app/HelpText.h"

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

// Where the setting and the login entry go, said of $XDG_CONFIG_HOME rather
// than of this user's folder: the manual page is made from this text.
std::string inConfigurationFolder(const std::filesystem::path& file) {
    return "$XDG_CONFIG_HOME/" + file.lexically_relative(platform::configurationFolder()).string();
}

std::string defaultURL() {
    const auto configuration = MCPHTTPServerConfiguration::forPort(MCPHTTPServerConfiguration::defaultPort);
    return MCPHTTPEndpoint{configuration.host, configuration.port, configuration.path}.urlString();
}

std::string description() {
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
    const std::string port(MCPHTTPServerConfiguration::portEnvironmentVariable);
    const std::string fallback = std::to_string(MCPHTTPServerConfiguration::defaultPort);
    return "Environment:\n"
           "  " + port + "   The endpoint's port, 1 to 65535, instead of the stored one\n"
           "                     or " + fallback + ". When that port is taken, " + fallback + " is tried instead.\n"
           "  XDG_CONFIG_HOME    The folder of the settings and of the login entry\n"
           "                     (~/.config when unset).\n"
           "  XDG_RUNTIME_DIR    The runtime folder, when it is a private folder of the\n"
           "                     user's; else /run/user/UID when that is one, else\n"
           "                     /tmp/" + ServiceConstants::machServiceName + "-UID/.\n"
           "  " + std::string(platform::launchAgentVariable) + "   Set by the login entry: a copy started with it (not empty,\n"
           "                     not \"0\") asks a running copy to quit and takes over.\n"
           "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM\n"
           "                     The window system. Without a usable one the program\n"
           "                     serves without a tray icon.\n"
           "  " + std::string(platform::debugLogVariable) + "  1 adds debug records to the log.\n";
}

std::string files() {
    const auto entry = platform::AutostartAgentService::forPlistName(ServiceConstants::launchAgentPlistName);
    const std::string running = std::string(platform::build::serverBundleIdentifier) + ".running";
    return "Files:\n"
           "  " + inConfigurationFolder(platform::UserDefaults::standard().file()) + "\n"
           "                     The settings: the port the companion moved the endpoint\n"
           "                     to, and what the login entry was written for.\n"
           "  " + inConfigurationFolder(entry.entryFile()) + "\n"
           "                     The login entry, written at the first start and again\n"
           "                     when the program's version or place changes.\n"
           "  $XDG_RUNTIME_DIR/" + ServiceConstants::machServiceName + "\n"
           "                     The local socket the companion application connects to.\n"
           "  $XDG_RUNTIME_DIR/" + running + "/\n"
           "                     A lock file for each running copy, holding its endpoint's\n"
           "                     URL.\n";
}

std::string exitStatuses() {
    return "Exit status:\n"
           "  0  Quit from the menu (" + quitTitle() + ") or by SIGTERM, SIGINT or\n"
           "     SIGHUP; also when another copy runs, and after --help or --version.\n"
           "  1  The local socket could not be opened (the reason goes to standard\n"
           "     error), or the X server went away while the program ran.\n"
           "  2  The command line holds an unknown option or an argument.\n";
}

}  // namespace

std::string usageLine(std::string_view program) {
    return "Usage: " + std::string(program) + " [OPTION]...\n";
}

std::string helpText(std::string_view program, std::string_view options) {
    return usageLine(program) + description() + "\n" + std::string(options) + "\n" + environment() + "\n" + files() +
           "\n" + exitStatuses();
}

}  // namespace orvanta
