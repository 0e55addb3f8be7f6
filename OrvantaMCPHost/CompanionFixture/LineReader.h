#pragma once
// Reads lines from a file descriptor on a thread of its own (standard input
// may be a pipe, a file or /dev/null, which an event loop cannot wait on)
// and hands each line, then the end of input, to callbacks. stop() wakes
// the thread however the input behaves, and joins it.

#include <functional>
#include <string>
#include <thread>

namespace orvanta {

class LineReader {
public:
    LineReader(int fd, std::function<void(std::string)> onLine, std::function<void()> onEnd);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    void stop();

private:
    void run();

    int fd_;
    int wake_[2] = {-1, -1};
    std::function<void(std::string)> onLine_;
    std::function<void()> onEnd_;
    std::thread thread_;
};

}  // namespace orvanta
