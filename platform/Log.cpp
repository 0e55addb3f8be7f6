/*
 * Formats records and sends them either to every live LogCapture or, when none is live, as one
 * line each to stderr. One Sink under its mutex holds the capture buffers; each buffer has its own
 * mutex so records() can read while loggers write. Formatting has two stages: formatLogMessage
 * fills the conversions, then formatLogLine adds time, level and names and escapes control
 * characters. Debug records reach stderr only when the environment variable asks for them;
 * liveCaptures lets Logger::debug skip building arguments without taking the lock.
 */
#include "platform/Log.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace orvanta::platform {

struct LogCapture::Buffer {
    mutable std::mutex mutex;
    std::vector<LogRecord> records;
};

namespace {

// Written in place of an argument that is missing or of the wrong kind, so a bad format never
// throws.
constexpr std::string_view unmatched = "<?>";

enum class ArgumentKind { integer, text };

struct Conversion {
    std::string_view spelling;  // after the '%'
    ArgumentKind kind;
};

// Longest first, so that "%lld" is not read as "%ld" followed by "d".
constexpr Conversion conversions[] = {
    {"{public}s", ArgumentKind::text},
    {"{public}@", ArgumentKind::text},
    {"lld", ArgumentKind::integer},
    {"ld", ArgumentKind::integer},
    {"d", ArgumentKind::integer},
    {"s", ArgumentKind::text},
};

// Returns the first spelling in table order that prefixes the text after '%'; for "%5d" none
// matches, and the '%' is kept literally.
const Conversion* findConversion(std::string_view rest) {
    for (const Conversion& conversion : conversions) {
        if (rest.starts_with(conversion.spelling)) return &conversion;
    }
    return nullptr;
}

// A null argument means the format has more conversions than arguments. Kinds are never converted:
// "%d" given the text "7" yields "<?>".
std::string argumentText(ArgumentKind kind, const LogArgument* argument) {
    if (argument == nullptr) return std::string(unmatched);
    if (kind == ArgumentKind::integer) {
        const auto* number = std::get_if<std::int64_t>(argument);
        return number ? std::to_string(*number) : std::string(unmatched);
    }
    const auto* text = std::get_if<std::string>(argument);
    return text ? *text : std::string(unmatched);
}

// A byte 0x1B becomes \x1B and a line feed the two characters \n, so a record stays on one line;
// bytes from 0x80 pass unchanged, keeping UTF-8 text whole.
std::string escaped(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string_view levelName(LogLevel level) {
    switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::error: return "error";
    }
    return "?";
}

// floor rounds down even before 1970, so the leftover milliseconds stay within 0..999. Example:
// 12.3456 s after the epoch gives 1970-01-01T00:00:12.345Z.
std::string isoTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto wholeSeconds = floor<seconds>(time);
    const auto millis = duration_cast<milliseconds>(time - wholeSeconds).count();
    const auto since1970 = static_cast<std::time_t>(wholeSeconds.time_since_epoch().count());
    std::tm parts{};
    gmtime_r(&since1970, &parts);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(millis));
    return text;
}

// Live captures; while there is one, nothing is written to stderr.
struct Sink {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogCapture::Buffer>> captures;
};

Sink& sink() {
    static Sink instance;
    return instance;
}

// Kept apart from the Sink lock so debugRecordsKept() can be checked on every debug call without
// locking.
std::atomic<int> liveCaptures{0};

// Read once, on first use: setting the variable later in the process changes nothing.
bool debugRecordsWanted() {
    static const bool wanted = [] {
        const char* value = std::getenv(debugLogVariable);
        return value != nullptr && std::string_view(value) == "1";
    }();
    return wanted;
}

// One write() per line, so lines of different threads never interleave.
void writeLine(std::string line) {
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
        // A write interrupted by a signal is retried; a short write goes on with the rest of the
        // line.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // nowhere left to report a failing stderr
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

// Copies text up to each '%' and expands what follows. Example: "%d of %s%%" with 3 and "x" gives
// "3 of x%". Each matched conversion takes the next argument even when it prints <?>, so one
// mismatch does not shift the later ones.
std::string formatLogMessage(std::string_view format, const std::vector<LogArgument>& arguments) {
    std::string out;
    out.reserve(format.size());
    std::size_t next = 0;
    while (!format.empty()) {
        const auto percent = format.find('%');
        out += format.substr(0, percent);
        // With no '%' left, substr has already copied the rest of the format.
        if (percent == std::string_view::npos) break;
        format.remove_prefix(percent + 1);
        if (format.starts_with('%')) {
            out += '%';
            format.remove_prefix(1);
        } else if (const Conversion* conversion = findConversion(format)) {
            out += argumentText(conversion->kind, next < arguments.size() ? &arguments[next] : nullptr);
            ++next;
            format.remove_prefix(conversion->spelling.size());
        } else {
            // A '%' at the very end of the format also lands here, with nothing after it.
            out += '%';  // not a conversion: written as it stands, taking no argument
        }
    }
    return out;
}

std::string formatLogLine(const LogRecord& record, std::chrono::system_clock::time_point time) {
    return isoTime(time) + " " + std::string(levelName(record.level)) + " " + escaped(record.subsystem) + " [" +
           escaped(record.category) + "] " + escaped(record.message);
}

// Needs a non-null pointer: rethrowing a null exception_ptr is undefined behaviour.
std::string describeException(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown exception";
    }
}

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

void Logger::log(LogLevel level, std::string_view format, const std::vector<LogArgument>& arguments) const {
    // Formatted once, before the lock, and shared by every capture.
    LogRecord record{level, subsystem_, category_, formatLogMessage(format, arguments)};
    {
        Sink& shared = sink();
        std::lock_guard lock(shared.mutex);
        // With any capture live, the record goes only to the captures, debug records included, and
        // stderr gets nothing.
        if (!shared.captures.empty()) {
            for (const auto& buffer : shared.captures) {
                std::lock_guard bufferLock(buffer->mutex);
                buffer->records.push_back(record);
            }
            return;
        }
    }
    // Also filters debug records passed straight to log(), which skip the check in Logger::debug.
    if (level == LogLevel::debug && !debugRecordsWanted()) return;
    writeLine(formatLogLine(record, std::chrono::system_clock::now()));
}

// Registered under the Sink lock, so each concurrently logged record either reaches this capture
// or does not, never halfway.
LogCapture::LogCapture() : buffer_(std::make_shared<Buffer>()) {
    Sink& shared = sink();
    std::lock_guard lock(shared.mutex);
    shared.captures.push_back(buffer_);
    ++liveCaptures;
}

LogCapture::~LogCapture() {
    Sink& shared = sink();
    std::lock_guard lock(shared.mutex);
    // Removes this capture's buffer by pointer identity; after the last one goes, output returns
    // to stderr.
    std::erase(shared.captures, buffer_);
    --liveCaptures;
}

// Relaxed order suffices: the count only decides whether to build a debug record, and log()
// decides its route again under the Sink lock.
bool Logger::debugRecordsKept() { return liveCaptures.load(std::memory_order_relaxed) > 0 || debugRecordsWanted(); }

// A copy taken under the buffer's lock, readable while other threads keep logging.
std::vector<LogRecord> LogCapture::records() const {
    std::lock_guard lock(buffer_->mutex);
    return buffer_->records;
}

}  // namespace orvanta::platform
