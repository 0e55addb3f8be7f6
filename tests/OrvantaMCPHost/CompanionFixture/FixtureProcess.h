#pragma once
// The fixture companion program as a child process: lines to its standard
// input, lines from its standard output read while the test's loop runs.

#include <asio/io_context.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::testing {

class FixtureProcess {
public:
    // With `withStandardError` its log lines come in among its output lines.
    FixtureProcess(const std::string& rulesPath, bool exitOnEOF, bool withStandardError = false) {
        int input[2];
        int output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            if (withStandardError) {
                ::dup2(output[1], STDERR_FILENO);
            }
            for (int fd : {input[0], input[1], output[0], output[1]}) {
                ::close(fd);
            }
            std::vector<const char*> arguments = {ORVANTA_COMPANION_FIXTURE, "--data", rulesPath.c_str()};
            if (exitOnEOF) {
                arguments.push_back("--exit-on-eof");
            }
            arguments.push_back(nullptr);
            ::execv(arguments[0], const_cast<char* const*>(arguments.data()));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        input_ = input[1];
        output_ = output[0];
        ::fcntl(output_, F_SETFL, O_NONBLOCK);
    }

    ~FixtureProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        closeInput();
        if (output_ >= 0) {
            ::close(output_);
        }
    }
    FixtureProcess(const FixtureProcess&) = delete;
    FixtureProcess& operator=(const FixtureProcess&) = delete;

    void send(const std::string& line) {
        const std::string text = line + "\n";
        (void)!::write(input_, text.data(), text.size());
    }

    void closeInput() {
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
        }
    }

    // The next output line; nothing at the end of output or after `limit`.
    std::optional<std::string> nextLine(asio::io_context& io, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            char chunk[4096];
            const ssize_t count = ::read(output_, chunk, sizeof(chunk));
            if (count > 0) {
                buffer_.append(chunk, static_cast<std::size_t>(count));
                continue;
            }
            if (count == 0 || std::chrono::steady_clock::now() > deadline) {
                return std::nullopt;
            }
            io.restart();
            io.run_for(std::chrono::milliseconds(5));
        }
    }

    // Reads lines until one equals `wanted`; the lines read before it.
    std::optional<std::vector<std::string>> readUntil(asio::io_context& io, const std::string& wanted) {
        std::vector<std::string> before;
        while (auto line = nextLine(io)) {
            if (*line == wanted) {
                return before;
            }
            before.push_back(*line);
        }
        return std::nullopt;
    }

    // Waits for the process to end, running the loop meanwhile; its exit
    // status, or -1 for a process that did not end normally in time.
    int wait(asio::io_context& io) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            io.restart();
            io.run_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    void signal(int number) { ::kill(pid_, number); }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool exited_ = false;
    std::string buffer_;
};

}  // namespace orvanta::testing
