/*
 * Checks raiseOpenFileLimit by running it in forked children started with chosen RLIMIT_NOFILE
 * soft and hard limits, so the test process keeps its own limits. Each child sends back over a
 * pipe a raw Limits struct holding the returned value and the limits getrlimit reads afterwards.
 * The parent accepts that only when all of its bytes arrived and the child exited with 0. In every
 * case the soft limit must end at the hard limit and equal the returned value. For example, a
 * child started at 256 and 512 must report 512 for returned, soft and hard.
 */
#include "platform/OpenFileLimit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

namespace orvanta::platform {
namespace {

struct Limits {
    std::uint64_t returned = 0;
    std::uint64_t soft = 0;  // as getrlimit reads it afterwards
    std::uint64_t hard = 0;
};

// Raises the limit in a child started with `soft` and `hard`, so that this
// process keeps its own limits (a lowered hard limit cannot come back).
std::optional<Limits> raisedFrom(rlim_t soft, rlim_t hard) {
    // channel[0] is the read end for the parent and channel[1] the write end for the child; exit
    // code 2 means the start limits were refused and 3 means a short write.
    int channel[2];
    if (pipe(channel) != 0) {
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const rlimit start{soft, hard};
        if (setrlimit(RLIMIT_NOFILE, &start) != 0) {
            _exit(2);
        }
        Limits limits;
        limits.returned = raiseOpenFileLimit();
        rlimit after{};
        getrlimit(RLIMIT_NOFILE, &after);
        limits.soft = after.rlim_cur;
        limits.hard = after.rlim_max;
        const bool written = write(channel[1], &limits, sizeof limits) == static_cast<ssize_t>(sizeof limits);
        _exit(written ? 0 : 3);
    }
    // With the parent's write end closed, a child that dies before writing makes read() return 0
    // instead of blocking.
    close(channel[1]);
    Limits limits;
    const bool read = ::read(channel[0], &limits, sizeof limits) == static_cast<ssize_t>(sizeof limits);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return limits;
}

TEST(OpenFileLimit, RaisesTheSoftLimitToTheHardLimit) {
    rlimit own{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
    // At a hard limit of 1,024 or less, the first case would have nothing to raise.
    if (own.rlim_max != RLIM_INFINITY && own.rlim_max <= 1024) {
        GTEST_SKIP() << "the hard limit here is " << own.rlim_max << ", no room above a soft limit of 1,024";
    }
    const rlim_t hard = own.rlim_max;
    struct Case {
        const char* name;
        rlim_t soft;
        rlim_t hard;
    };
    const Case cases[] = {
        {"a desktop session's soft limit", 1024, hard},
        {"already at the hard limit", hard, hard},
        {"a lowered hard limit", 256, 512},
        {"both at the hard limit of 512", 512, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This can only happen in the "already at the hard limit" case when the hard limit here is
        // unlimited.
        if (c.soft == RLIM_INFINITY) {
            continue;  // an unlimited soft limit is refused by the kernel
        }
        const auto limits = raisedFrom(c.soft, c.hard);
        ASSERT_TRUE(limits.has_value());
        EXPECT_EQ(limits->hard, c.hard);
        EXPECT_EQ(limits->soft, limits->returned);
        if (c.hard == RLIM_INFINITY) {
            // An unlimited hard limit cannot be reached by the soft limit, so only growth above
            // the starting 1,024 is required.
            EXPECT_GT(limits->soft, 1024u);  // the kernel's ceiling
        } else {
            EXPECT_EQ(limits->soft, c.hard);
        }
    }
}

}  // namespace
}  // namespace orvanta::platform
