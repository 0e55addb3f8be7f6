/*
 * Launches a server with fork and exec, with its standard output on a pipe and its standard error
 * appended to a log. The first output line is read as its URL within 60 s, and a thread then
 * discards the rest. CPU and memory figures come from walking /proc for the process and its
 * descendants and summing their stat or status fields. stop ends the process with SIGTERM, then
 * SIGKILL, reaps it, joins the drain thread and closes the pipe, in that order.
 */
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

// Reads errno, so it must be called right after the failing call.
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

// The fields of /proc/PID/stat after the command name, which may hold spaces
// and parentheses; field 3 first.
std::vector<std::string> statFields(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The +2 skips ") " after the command name, so for "42 (a (b)) S 1 …" fields[0] is "S" and
    // fields[1] is the parent pid "1"; index i holds stat field i+3.
    std::istringstream text(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> fields;
    for (std::string field; text >> field;) {
        fields.push_back(std::move(field));
    }
    return fields;
}

// The process and every descendant alive now: a server may be a launcher
// script over several processes (the whole road), and all of them count.
std::vector<pid_t> processTree(pid_t root) {
    std::vector<pid_t> tree{root};
    std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, parent) of every process
    // Only all-digit names in /proc are processes.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        try {
            const auto fields = statFields(static_cast<pid_t>(std::stol(name)));
            parents.emplace_back(static_cast<pid_t>(std::stol(name)), static_cast<pid_t>(std::stol(fields.at(1))));
        } catch (const std::exception&) {
            // Ended while we looked.
        }
    }
    // Breadth-first walk: the tree grows while it is scanned, so an index is used rather than
    // iterators that push_back could invalidate; each pid has one parent, so none is added twice.
    for (std::size_t index = 0; index < tree.size(); ++index) {
        for (const auto& [pid, parent] : parents) {
            if (parent == tree[index]) {
                tree.push_back(pid);
            }
        }
    }
    return tree;
}

}  // namespace

// Splits on whitespace with no quoting: "srv --port 0" gives three words.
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
    // O_CLOEXEC keeps the read end and the log out of the exec'd program; dup2 below makes new
    // descriptors without that flag, so stdout and stderr survive the exec.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw systemError("pipe");
    }
    const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) {
        throw systemError("cannot open " + logFile.string());
    }
    // The pointers refer to the words of `command`, which outlive the exec in the child.
    std::vector<char*> argv;
    for (auto& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    // Taken before fork: if this process already died before prctl ran, the death signal would
    // never come, so the child checks its parent and exits instead.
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

    // Reads one byte at a time so nothing past the URL line is consumed here; the time left is
    // recomputed on each pass, and poll returning 0 means it ran out.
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
        // A count of 0 is end of file: the server closed its output or exited.
        if (count <= 0) {
            stop();
            throw std::runtime_error("\"" + command.front() + "\" ended before printing its URL (see " +
                                     logFile.string() + ")");
        }
        if (byte == '\n') {
            break;
        }
        // The newline itself is not part of the URL.
        url_ += byte;
    }
    // The thread only has a copy of the descriptor and ends at end of file or on a read error
    // other than EINTR.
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

// A descendant that ends between the /proc walk and the read is skipped; only a failure for the
// root process is passed on.
double ServerProcess::cpuSeconds() const {
    double seconds = 0;
    for (const pid_t pid : processTree(pid_)) {
        try {
            seconds += processCPUSeconds(pid);
        } catch (const std::exception&) {
            if (pid == pid_) {
                throw;
            }
        }
    }
    return seconds;
}

double processCPUSeconds(pid_t pid) {
    const auto fields = statFields(pid);
    // utime and stime are fields 14 and 15.
    const unsigned long long ticks = std::stoull(fields.at(11)) + std::stoull(fields.at(12));
    // Ticks become seconds: 250 ticks at 100 ticks per second give 2.5 s.
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ServerProcess::statusBytes(std::string_view key) const {
    double bytes = 0;
    for (const pid_t pid : processTree(pid_)) {
        try {
            bytes += processStatusBytes(pid, key);
        } catch (const std::exception&) {
            if (pid == pid_) {
                throw;
            }
        }
    }
    return bytes;
}

double processStatusBytes(pid_t pid, std::string_view key) {
    std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        // The colon must follow the key at once, so "VmRSS" matches only "VmRSS:"; stod skips the
        // spaces and stops at " kB", so "VmRSS:   1234 kB" gives 1234 × 1024 = 1263616 bytes.
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') {
            return std::stod(line.substr(key.size() + 1)) * 1024.0;  // "VmRSS:   1234 kB"
        }
    }
    throw std::runtime_error("/proc/" + std::to_string(pid) + "/status has no " + std::string(key));
}

double ServerProcess::residentBytes() const { return statusBytes("VmRSS"); }

double ServerProcess::peakResidentBytes() const { return statusBytes("VmHWM"); }

// Can be called again: pid_ and output_ are set to -1, so the destructor after an explicit stop
// does nothing more. Waiting polls every 20 ms for up to 10 s.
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
    // Joined only after the process is reaped, since the drain thread reads until the pipe reaches
    // end of file.
    if (drain_.joinable()) {
        drain_.join();
    }
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
}

}  // namespace orvanta::bench
