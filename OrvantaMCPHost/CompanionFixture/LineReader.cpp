/*
 * A thread polls both the input and the read end of a self-pipe. Bytes are split at newlines, a
 * trailing carriage return is dropped, and each line goes to onLine. After end of input or a
 * failed read or poll, any unterminated rest is passed on, then onEnd is called. stop() writes one
 * byte to the pipe so poll returns, then joins the thread.
 */
#include "OrvantaMCPHost/CompanionFixture/LineReader.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace orvanta {

LineReader::LineReader(int fd, std::function<void(std::string)> onLine, std::function<void()> onEnd)
    : fd_(fd), onLine_(std::move(onLine)), onEnd_(std::move(onEnd)) {
    if (::pipe(wake_) != 0) {
        // Without a pipe, poll ignores the negative wake descriptor and stop() cannot wake the
        // thread, so the join waits until the input ends.
        wake_[0] = wake_[1] = -1;
    }
    thread_ = std::thread([this] { run(); });
}

LineReader::~LineReader() {
    stop();
    for (int fd : wake_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void LineReader::stop() {
    if (!thread_.joinable()) {
        return;
    }
    if (wake_[1] >= 0) {
        (void)!::write(wake_[1], "x", 1);
    }
    thread_.join();
}

void LineReader::run() {
    std::string pending;
    std::array<char, 4096> buffer{};
    for (;;) {
        std::array<pollfd, 2> ready{{{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}}};
        if (::poll(ready.data(), ready.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // The wake is checked before reading, so a stop takes effect even when input is ready at
        // the same time.
        if (ready[1].revents != 0) {
            return;  // stopped: no end-of-input report
        }
        const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        pending.append(buffer.data(), static_cast<std::size_t>(count));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            onLine_(std::move(line));
        }
    }
    if (!pending.empty()) {
        onLine_(std::move(pending));
    }
    onEnd_();
}

}  // namespace orvanta
