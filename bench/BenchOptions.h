#pragma once
// The load generator's command line:
//
//   orvanta-bench --server NAME=COMMAND [--server NAME=COMMAND ...]
//                 [--reference NAME] [--answers FILE] [--rounds N] [--seconds S]
//                 [--warmup S] [--idle-sessions N] [--flat-calls N]
//                 [--threads N] [--json FILE] [--logs DIR]
//
// A server is a command line (words separated by spaces, no shell) that
// prints its endpoint URL as its first line and stops on SIGTERM. The first
// server is the one the others are compared with; the reference is the one
// every ratio divides by. With --answers, the tool results of the first
// server are written to FILE before any other server starts.

#include <filesystem>
#include <string>
#include <vector>

namespace orvanta::bench {

struct ServerCommand {
    std::string name;
    std::vector<std::string> command;
};

struct BenchOptions {
    std::vector<ServerCommand> servers;
    std::string reference = "reference";
    std::filesystem::path answersFile;
    int rounds = 5;
    double seconds = 4;
    double warmup = 1;
    int idleSessions = 1000;
    int flatCalls = 100000;
    int threads = 4;
    std::filesystem::path jsonFile;
    std::filesystem::path logDirectory = ".";

    // Throws with a sentence and the usage for a command line it cannot use.
    static BenchOptions parse(int argc, char** argv);
};

}  // namespace orvanta::bench
