#include "bench/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvanta::bench {

namespace {

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

std::string readFile(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

std::vector<std::string> splitCommand(std::string_view command) {
    std::vector<std::string> words;
    std::istringstream stream{std::string(command)};
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

ServerProcess::ServerProcess(std::vector<std::string> command, const std::filesystem::path& logFile) {
    if (command.empty()) {
        throw std::runtime_error("a server needs a command line");
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw systemError("pipe");
    }
    const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) {
        throw systemError("cannot open " + logFile.string());
    }
    std::vector<char*> argv;
    for (auto& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        throw systemError("fork");
    }
    if (pid_ == 0) {
        // Only async-signal-safe calls until exec; the server ends with us.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(127);
        }
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    close(log);
    output_ = pipeEnds[0];

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{output_, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
            stop();
            throw std::runtime_error("\"" + command.front() + "\" printed no URL within 60 s");
        }
        char byte = 0;
        const ssize_t count = read(output_, &byte, 1);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            stop();
            throw std::runtime_error("\"" + command.front() + "\" ended before printing its URL (see " +
                                     logFile.string() + ")");
        }
        if (byte == '\n') {
            break;
        }
        url_ += byte;
    }
    drain_ = std::thread([fd = output_] {
        char buffer[4096];
        while (true) {
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count == 0 || (count < 0 && errno != EINTR)) {
                return;
            }
        }
    });
}

ServerProcess::~ServerProcess() { stop(); }

double ServerProcess::cpuSeconds() const {
    const std::string stat = readFile("/proc/" + std::to_string(pid_) + "/stat");
    // The fields after the command name, which may hold spaces and parentheses.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long userTicks = 0;
    unsigned long long systemTicks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) {
            userTicks = std::stoull(field);
        } else if (index == 15) {
            systemTicks = std::stoull(field);
        }
    }
    return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ServerProcess::statusBytes(std::string_view key) const {
    std::istringstream status(readFile("/proc/" + std::to_string(pid_) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') {
            return std::stod(line.substr(key.size() + 1)) * 1024.0;  // "VmRSS:   1234 kB"
        }
    }
    throw std::runtime_error("/proc/" + std::to_string(pid_) + "/status has no " + std::string(key));
}

double ServerProcess::residentBytes() const { return statusBytes("VmRSS"); }

double ServerProcess::peakResidentBytes() const { return statusBytes("VmHWM"); }

void ServerProcess::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
    }
    if (drain_.joinable()) {
        drain_.join();
    }
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
}

}  // namespace orvanta::bench
