#pragma once
// The log: one logger per subsystem and category. Messages are printf-style
// formats ("%ld", "%lld", "%d", "%s", "%{public}s", "%{public}@", "%%") whose
// arguments are checked for kind when the record is formatted. One record is
// one line on stderr, control characters escaped.

#include <chrono>
#include <concepts>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvanta::platform {

enum class LogLevel { debug, info, error };

// Set to "1", it keeps debug records, which are dropped otherwise.
inline constexpr const char* debugLogVariable = "ORVANTA_LOG_DEBUG";

struct LogRecord {
    LogLevel level;
    std::string subsystem;
    std::string category;
    std::string message;  // formatted

    friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

// One formatting argument: whole numbers and texts.
using LogArgument = std::variant<std::int64_t, std::string>;

// What a log record says about a caught exception: its what(), or
// "unknown exception" for one that is no std::exception.
[[nodiscard]] std::string describeException(const std::exception_ptr& failure);

// Formats `format` with `arguments`; a conversion that does not match its
// argument, or a missing argument, is written as "<?>" rather than failing.
[[nodiscard]] std::string formatLogMessage(std::string_view format, const std::vector<LogArgument>& arguments);

class Logger {
public:
    Logger(std::string subsystem, std::string category);

    // Debug records cost nothing when nobody keeps them: the arguments are
    // not even converted.
    template <class... Args>
    void debug(std::string_view format, Args&&... args) const {
        if (debugRecordsKept()) {
            log(LogLevel::debug, format, {argument(std::forward<Args>(args))...});
        }
    }
    template <class... Args>
    void info(std::string_view format, Args&&... args) const { log(LogLevel::info, format, {argument(std::forward<Args>(args))...}); }
    template <class... Args>
    void error(std::string_view format, Args&&... args) const { log(LogLevel::error, format, {argument(std::forward<Args>(args))...}); }

    void log(LogLevel level, std::string_view format, const std::vector<LogArgument>& arguments) const;
    // debugLogVariable=1, or a LogCapture is live.
    [[nodiscard]] static bool debugRecordsKept();

private:
    // Every integer type: int64_t is long here, so fixed overloads for int,
    // long and long long would clash or be ambiguous.
    template <std::integral T>
    static LogArgument argument(T value) { return static_cast<std::int64_t>(value); }
    static LogArgument argument(std::string value) { return value; }
    static LogArgument argument(std::string_view value) { return std::string(value); }
    static LogArgument argument(const char* value) { return std::string(value); }

    std::string subsystem_;
    std::string category_;
};

// The line written for `record` at `time`: "<ISO time> <level> <subsystem>
// [<category>] <message>" without its line feed; control characters are
// escaped so that one record can never pose as several.
[[nodiscard]] std::string formatLogLine(const LogRecord& record, std::chrono::system_clock::time_point time);

// Captures records instead of writing them, for as long as it lives. Records
// of every thread are captured, debug records included; with several live
// captures each one sees every record.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    [[nodiscard]] std::vector<LogRecord> records() const;

    struct Buffer;

private:
    std::shared_ptr<Buffer> buffer_;
};

}  // namespace orvanta::platform
