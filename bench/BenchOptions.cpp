/*
 * Parses the benchmark's command line into BenchOptions. Every option takes exactly one value, and
 * each refusal throws a runtime_error whose message is the reason with the usage text below it.
 * After the loop, it checks that at least one server is named, that no two share a name, and, when
 * there are several, that --reference names one of them.
 */
#include "bench/BenchOptions.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>

#include "bench/ServerProcess.h"

namespace orvanta::bench {

namespace {

constexpr std::string_view usage =
    "usage: orvanta-bench --server NAME=COMMAND [--server NAME=COMMAND ...] [--reference NAME]\n"
    "         [--answers FILE] [--rounds N] [--seconds S] [--warmup S] [--idle-sessions N]\n"
    "         [--flat-calls N] [--threads N] [--json FILE] [--logs DIR]";

std::runtime_error refused(const std::string& why) { return std::runtime_error(why + "\n" + std::string(usage)); }

template <class Number>
Number number(std::string_view option, std::string_view text, Number least) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < least) {
        throw refused(std::string(option) + " takes a number of at least " + std::to_string(least) + ", not \"" +
                      std::string(text) + "\"");
    }
    return value;
}

}  // namespace

BenchOptions BenchOptions::parse(int argc, char** argv) {
    BenchOptions options;
    for (int index = 1; index < argc; ++index) {
        const std::string_view option = argv[index];
        // Each option takes its value before its name is checked, so an unknown option given as
        // the last argument is refused as needing a value.
        if (index + 1 >= argc) {
            throw refused(std::string(option) + " needs a value");
        }
        const std::string_view value = argv[++index];
        if (option == "--server") {
            const std::size_t equals = value.find('=');
            // The name is everything before the first '=', so the command itself may contain '='.
            // An empty name ("=cmd"), a missing '=' or an empty command ("name=") is refused.
            auto command = splitCommand(value.substr(equals == std::string_view::npos ? 0 : equals + 1));
            if (equals == std::string_view::npos || equals == 0 || command.empty()) {
                throw refused("--server takes NAME=COMMAND, not \"" + std::string(value) + "\"");
            }
            options.servers.push_back({std::string(value.substr(0, equals)), std::move(command)});
        } else if (option == "--reference") {
            options.reference = value;
        } else if (option == "--answers") {
            options.answersFile = value;
        } else if (option == "--rounds") {
            options.rounds = number(option, value, 1);
        } else if (option == "--seconds") {
            options.seconds = number(option, value, 0.1);
        } else if (option == "--warmup") {
            options.warmup = number(option, value, 0.0);
        } else if (option == "--idle-sessions") {
            options.idleSessions = number(option, value, 1);
        } else if (option == "--flat-calls") {
            options.flatCalls = number(option, value, 10);
        } else if (option == "--threads") {
            options.threads = number(option, value, 1);
        } else if (option == "--json") {
            options.jsonFile = value;
        } else if (option == "--logs") {
            options.logDirectory = value;
        } else {
            throw refused("unknown option \"" + std::string(option) + "\"");
        }
    }
    if (options.servers.empty()) {
        throw refused("name at least one server");
    }
    // Each pair of servers is compared once; the first repeated name found is the one reported.
    for (std::size_t index = 0; index < options.servers.size(); ++index) {
        for (std::size_t other = index + 1; other < options.servers.size(); ++other) {
            if (options.servers[index].name == options.servers[other].name) {
                throw refused("two servers are named \"" + options.servers[index].name + "\"");
            }
        }
    }
    // With a single server, --reference is not checked against the server names.
    if (options.servers.size() > 1 &&
        std::ranges::find(options.servers, options.reference, &ServerCommand::name) == options.servers.end()) {
        throw refused("no server is named \"" + options.reference + "\" (--reference)");
    }
    return options;
}

}  // namespace orvanta::bench
