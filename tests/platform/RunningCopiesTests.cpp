#include "platform/RunningCopies.h"
#include "platform/UserRuntimeFolder.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnvironment;
using testing_support::TemporaryFolder;

// Another copy: a child process that announces itself, says so on a pipe,
// and lives until it is killed.
class OtherCopy {
public:
    explicit OtherCopy(const fs::path& folder) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            auto copy = RunningCopies::announce(folder);
            const char state = copy ? '1' : '0';
            (void)!::write(ready[1], &state, 1);
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        char state = 0;
        EXPECT_EQ(::read(ready[0], &state, 1), 1);
        EXPECT_EQ(state, '1');
        ::close(ready[0]);
    }
    ~OtherCopy() { end(); }

    void end() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);  // no clean-up: the lock must vanish by itself
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    [[nodiscard]] pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

TEST(RunningCopies, OtherCopiesAreFoundByTheirLocksAndVanishWithThem) {
    TemporaryFolder root("running");
    const fs::path folder = root.path() / "app.running";
    auto self = RunningCopies::announce(folder);
    ASSERT_TRUE(self) << self.error();
    EXPECT_TRUE(self->others().empty()) << "never this process";

    OtherCopy first(folder);
    OtherCopy second(folder);
    std::vector<pid_t> both = {first.pid(), second.pid()};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(self->others(), both);
    EXPECT_EQ(self->others(), both) << "looking twice keeps our own lock";

    first.end();
    EXPECT_EQ(self->others(), std::vector<pid_t>{second.pid()});
    EXPECT_FALSE(fs::exists(folder / std::to_string(both[0] == second.pid() ? both[1] : both[0])))
        << "a dead copy's file is cleared away";
}

TEST(RunningCopies, AFileWithoutALockIsNoCopy) {
    TemporaryFolder root("running");
    const fs::path folder = root.path() / "app.running";
    auto self = RunningCopies::announce(folder);
    ASSERT_TRUE(self);
    const fs::path stale = folder / "999999";
    { std::ofstream(stale) << ""; }
    { std::ofstream(folder / "not-a-pid") << ""; }
    EXPECT_TRUE(self->others().empty());
    EXPECT_FALSE(fs::exists(stale));
}

TEST(RunningCopies, TheLockEndsWithTheObject) {
    TemporaryFolder root("running");
    const fs::path folder = root.path() / "app.running";
    {
        auto self = RunningCopies::announce(folder);
        ASSERT_TRUE(self);
        EXPECT_TRUE(fs::exists(folder / std::to_string(::getpid())));
    }
    EXPECT_FALSE(fs::exists(folder / std::to_string(::getpid())));
}

TEST(UserRuntimeFolder, UsesAPrivateRuntimeFolderAndRefusesAnOpenOne) {
    TemporaryFolder runtime("runtime");
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);
    {
        ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime.path().string());
        EXPECT_EQ(userRuntimeFolder("orvanta-test").value(), runtime.path());
    }
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0755), 0);
    ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime.path().string());
    const auto fallback = userRuntimeFolder("orvanta-runtime-test");
    ASSERT_TRUE(fallback) << fallback.error();
    EXPECT_EQ(*fallback, fs::path("/tmp") / ("orvanta-runtime-test-" + std::to_string(::getuid())));
    struct stat status {};
    ASSERT_EQ(::lstat(fallback->c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777U, 0700U);
    fs::remove(*fallback);
}

}  // namespace
}  // namespace orvanta::platform
