/*
 * Tests RunningCopies and the runtime-folder rule. RunningCopies announces this process in a
 * folder with a lock file named by its pid, lists other live copies by their locks, and lets each
 * copy record an endpoint line in its file. Other copies are real forked children driven through
 * OtherCopy over two pipes, with one byte, '1' or '0', answering the announce and each record
 * command. Killing a child with SIGKILL shows that its lock ends with the process, and that the
 * next others() call leaves it out and removes its file. The UserRuntimeFolderTest fixture points
 * ORVANTA_USER_RUNTIME_ROOT at a temporary root and builds a private per-uid session folder in it,
 * so each case can spoil one condition at a time.
 */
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
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnvironment;
using testing_support::TemporaryFolder;

// Another copy: a child process that announces itself, says so on a pipe,
// then records what it is told (record()) until it is killed.
class OtherCopy {
public:
    // commands carries endpoint lines to the child and answers carries its one-byte replies back;
    // each side closes the ends it does not use.
    explicit OtherCopy(const fs::path& folder) {
        int commands[2];
        int answers[2];
        EXPECT_EQ(::pipe(commands), 0);
        EXPECT_EQ(::pipe(answers), 0);
        pid_ = ::fork();
        // serve() never returns, so the child never reaches the parent-side code below.
        if (pid_ == 0) {
            ::close(commands[1]);
            ::close(answers[0]);
            serve(folder, commands[0], answers[1]);
        }
        ::close(commands[0]);
        ::close(answers[1]);
        commands_ = commands[1];
        answers_ = answers[0];
        // Blocking on this first answer means the child has announced before the test goes on, so
        // a later others() already sees it.
        EXPECT_EQ(answer(), '1');
    }
    ~OtherCopy() { end(); }

    // Setting pid_ to -1 makes a second call, such as the destructor after an explicit end(), do
    // nothing; the pipes are closed only after the child is reaped.
    void end() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);  // no clean-up: the lock must vanish by itself
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            ::close(commands_);
            ::close(answers_);
        }
    }
    [[nodiscard]] pid_t pid() const { return pid_; }
    // Has the copy record `endpoint` (an empty text: none); true when it could.
    bool record(const std::string& endpoint) {
        // The line feed ends the command, so an endpoint that itself holds a '\n' would reach
        // serve() as two commands.
        const std::string line = endpoint + '\n';
        EXPECT_EQ(::write(commands_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        return answer() == '1';
    }

private:
    // Reads commands one byte at a time and answers each finished line with '1' only when the
    // announce succeeded and recordEndpoint accepted the line; when the announce failed, every
    // answer is '0'.
    [[noreturn]] static void serve(const fs::path& folder, int commands, int answers) {
        auto copy = RunningCopies::announce(folder);
        char state = copy ? '1' : '0';
        (void)!::write(answers, &state, 1);
        std::string line;
        char c = 0;
        while (::read(commands, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            // An empty line stands for clearing the record, passed on as std::nullopt.
            state = copy && copy->recordEndpoint(line.empty() ? std::nullopt : std::optional(line)) ? '1' : '0';
            (void)!::write(answers, &state, 1);
            line.clear();
        }
        // When the parent closes its command end, the child pauses instead of exiting, so its lock
        // stays held until it is killed.
        for (;;) {
            ::pause();
        }
    }
    [[nodiscard]] char answer() const {
        char state = 0;
        EXPECT_EQ(::read(answers_, &state, 1), 1);
        return state;
    }

    pid_t pid_ = -1;
    int commands_ = -1;
    int answers_ = -1;
};

// Keeps the order of others(); the first test compares it with a sorted list, so it expects
// others() in ascending pid order.
std::vector<pid_t> pids(const std::vector<RunningCopy>& copies) {
    std::vector<pid_t> result;
    for (const auto& copy : copies) {
        result.push_back(copy.pid);
    }
    return result;
}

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
    EXPECT_EQ(pids(self->others()), both);
    // A second call must give the same list, so looking at the folder does not disturb this
    // process's own lock file.
    EXPECT_EQ(pids(self->others()), both) << "looking twice keeps our own lock";

    first.end();
    EXPECT_EQ(pids(self->others()), std::vector<pid_t>{second.pid()});
    // end() has reset first.pid() to -1, so the dead copy's pid is taken back from both: whichever
    // sorted entry is not second's.
    EXPECT_FALSE(fs::exists(folder / std::to_string(both[0] == second.pid() ? both[1] : both[0])))
        << "a dead copy's file is cleared away";
}

TEST(RunningCopies, ACopyOfAnEarlierVersionIsFoundInItsOwnFolder) {
    TemporaryFolder root("running");
    const fs::path folder = root.path() / "app.Server.running";
    const fs::path earlier = root.path() / "app.running";
    OtherCopy old(earlier);
    // The earlier folders are only searched; a folder that was never created is no error and adds
    // no copies.
    auto self = RunningCopies::announce(folder, {earlier, root.path() / "never-made.running"});
    ASSERT_TRUE(self) << self.error();
    EXPECT_EQ(self->others(), (std::vector<RunningCopy>{{old.pid(), std::nullopt}}));
    EXPECT_FALSE(fs::exists(earlier / std::to_string(::getpid()))) << "announced only in its own folder";
    old.end();
    EXPECT_TRUE(self->others().empty());
}

TEST(RunningCopies, AFileWithoutALockIsNoCopy) {
    TemporaryFolder root("running");
    const fs::path folder = root.path() / "app.running";
    auto self = RunningCopies::announce(folder);
    ASSERT_TRUE(self);
    // A file named like a pid that no process has locked counts as stale and is removed; a name
    // that is not a number is simply not listed.
    const fs::path stale = folder / "999999";
    { std::ofstream(stale) << ""; }
    { std::ofstream(folder / "not-a-pid") << ""; }
    EXPECT_TRUE(self->others().empty());
    EXPECT_FALSE(fs::exists(stale));
}

TEST(RunningCopies, ACopyRecordsItsEndpointForTheOthers) {
    TemporaryFolder root("running");
    const fs::path folder = root.path() / "app.running";
    auto self = RunningCopies::announce(folder);
    ASSERT_TRUE(self) << self.error();
    OtherCopy other(folder);
    EXPECT_EQ(self->others(), (std::vector<RunningCopy>{{other.pid(), std::nullopt}})) << "nothing recorded yet";
    // Bound, moved, gone.
    for (const std::string endpoint : {"http://127.0.0.1:8723/mcp", "http://127.0.0.1:9000/mcp", ""}) {
        ASSERT_TRUE(other.record(endpoint)) << endpoint;
        const auto expected = endpoint.empty() ? std::nullopt : std::optional(endpoint);
        EXPECT_EQ(self->others(), (std::vector<RunningCopy>{{other.pid(), expected}})) << endpoint;
    }
    // This process's own record is refused too when the URL holds a line feed.
    EXPECT_FALSE(self->recordEndpoint("http://127.0.0.1:9000/mcp\nhttp://127.0.0.1:9001/mcp"))
        << "a URL that would pose as two lines";
}

// An endpoint URL of `size` bytes.
std::string endpointOfSize(std::size_t size) {
    std::string url = "http://127.0.0.1:8723/";
    // resize pads the prefix with 'm' to exactly `size` bytes.
    url.resize(size, 'm');
    return url;
}

TEST(RunningCopies, TheLongestRecordIsReadWholeAndALongerOneIsNeverWritten) {
    TemporaryFolder root("running");
    const fs::path folder = root.path() / "app.running";
    auto self = RunningCopies::announce(folder);
    ASSERT_TRUE(self) << self.error();
    OtherCopy other(folder);
    const std::string longest = endpointOfSize(RunningCopies::maxRecordBytes - 1);  // its line feed fills the record
    ASSERT_TRUE(other.record(longest));
    EXPECT_EQ(self->others(), (std::vector<RunningCopy>{{other.pid(), longest}}));
    // One byte more is refused in the child, and its earlier record stays readable as before.
    EXPECT_FALSE(other.record(endpointOfSize(RunningCopies::maxRecordBytes)))
        << "a record longer than the others read";
    EXPECT_EQ(self->others(), (std::vector<RunningCopy>{{other.pid(), longest}})) << "the record is kept";
    const auto refused = self->recordEndpoint(endpointOfSize(RunningCopies::maxRecordBytes));
    ASSERT_FALSE(refused);
    // The refusal must mention maxRecordBytes - 1, the longest URL that still fits once its line
    // feed is added.
    EXPECT_NE(refused.error().find(std::to_string(RunningCopies::maxRecordBytes - 1)), std::string::npos)
        << "the refusal names the longest URL: " << refused.error();
}

TEST(RunningCopies, ARecordThatIsNotOneWholeLineIsNotTaken) {
    TemporaryFolder root("running");
    const fs::path folder = root.path() / "app.running";
    auto self = RunningCopies::announce(folder);
    ASSERT_TRUE(self) << self.error();
    OtherCopy other(folder);
    // A line exactly at the limit followed by more text, so the record is longer than a reader
    // takes.
    const std::string lineAtTheLimitAndMore = endpointOfSize(RunningCopies::maxRecordBytes - 1) + "\nhttp";
    // A text without a closing line feed, a whole line followed by part of another, a bare line
    // feed, and an over-long record must all read as no endpoint, while the copy is still found by
    // its lock.
    for (const std::string text :
         {"http://127.0.0.1:87", "http://127.0.0.1:8723/mcp\nhttp://127.0.0.1:9", "\n", lineAtTheLimitAndMore.c_str()}) {
        // Written over the other copy's record as a write under way would
        // leave it (this process holds no lock of that file to lose).
        std::ofstream(folder / std::to_string(other.pid()), std::ios::trunc) << text;
        EXPECT_EQ(self->others(), (std::vector<RunningCopy>{{other.pid(), std::nullopt}})) << text;
    }
}

TEST(RunningCopies, TheLockEndsWithTheObject) {
    TemporaryFolder root("running");
    const fs::path folder = root.path() / "app.running";
    {
        auto self = RunningCopies::announce(folder);
        ASSERT_TRUE(self);
        EXPECT_TRUE(fs::exists(folder / std::to_string(::getpid())));
    }
    // Once the RunningCopies object is destroyed, this process's pid file has to be gone from the
    // folder.
    EXPECT_FALSE(fs::exists(folder / std::to_string(::getpid())));
}

// The folders the rule may choose, made afresh for each case: a runtime
// folder for $XDG_RUNTIME_DIR and a root standing in for /run/user.
class UserRuntimeFolderTest : public testing::Test {
protected:
    void SetUp() override {
        // runtime_ is made private so that it counts as a usable $XDG_RUNTIME_DIR; the session
        // folder is named by the user id, as under /run/user.
        ASSERT_EQ(::chmod(runtime_.path().c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(session().c_str(), 0700), 0);
        ASSERT_EQ(::chmod(session().c_str(), 0700), 0);  // whatever the umask
    }
    // Removes the /tmp fallback folder that the fallback cases create, so the next case starts
    // without it.
    void TearDown() override { fs::remove(fallbackRuntimeFolder(fallbackName_)); }

    [[nodiscard]] fs::path session() const { return root_.path() / std::to_string(::getuid()); }

    TemporaryFolder runtime_{"runtime"};
    TemporaryFolder root_{"run-user"};
    // Members are built in declaration order, so root_ exists before its path is put into the
    // variable that replaces /run/user.
    ScopedEnvironment rootVariable_{"ORVANTA_USER_RUNTIME_ROOT", root_.path().string()};
    // The pid in the name keeps test processes running at the same time from sharing one /tmp
    // folder.
    const std::string fallbackName_ = "orvanta-runtime-test-" + std::to_string(::getpid());
};

TEST_F(UserRuntimeFolderTest, ARuntimeFolderOfOursWinsOverTheSessionFolder) {
    ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime_.path().string());
    EXPECT_EQ(userRuntimeFolder(fallbackName_).value(), runtime_.path());
}

TEST_F(UserRuntimeFolderTest, WithoutAUsableRuntimeFolderTheSessionFolderIsUsed) {
    struct Case {
        const char* name;
        std::optional<std::string> runtime;
    };
    const std::vector<Case> cases = {
        {"unset", std::nullopt},
        {"relative", std::string("run/user")},
        {"open to others", runtime_.path().string()},
    };
    // Opening runtime_ to others makes the third case unusable; the other two fail by being unset
    // or relative.
    ASSERT_EQ(::chmod(runtime_.path().c_str(), 0755), 0);
    for (const auto& testCase : cases) {
        ScopedEnvironment variable("XDG_RUNTIME_DIR", testCase.runtime);
        EXPECT_EQ(userRuntimeFolder(fallbackName_).value(), session()) << testCase.name;
    }
}

// Each case spoils one property of the session folder and expects the fallback /tmp/<name>-<uid>,
// created with mode 0700.
TEST_F(UserRuntimeFolderTest, AnUnfitSessionFolderLeadsToThePrivateTmpFolder) {
    ScopedEnvironment variable("XDG_RUNTIME_DIR", std::nullopt);
    const fs::path moved = root_.path() / "elsewhere";
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const std::vector<Case> cases = {
        {"group may enter", [&] { ::chmod(session().c_str(), 0750); }},
        {"no write for us", [&] { ::chmod(session().c_str(), 0500); }},
        {"a link to a private folder",
         [&] {
             // The link points to a folder that is itself private, so a link is refused whatever
             // it leads to.
             fs::rename(session(), moved);
             fs::create_directory_symlink(moved, session());
         }},
        {"missing", [&] { fs::remove(session()); }},
    };
    for (const auto& testCase : cases) {
        testCase.spoil();
        const auto folder = userRuntimeFolder(fallbackName_);
        ASSERT_TRUE(folder) << testCase.name << ": " << folder.error();
        EXPECT_EQ(*folder, fallbackRuntimeFolder(fallbackName_)) << testCase.name;
        EXPECT_EQ(*folder, fs::path("/tmp") / (fallbackName_ + "-" + std::to_string(::getuid())));
        struct stat status {};
        // lstat looks at the fallback path itself, not at anything it might link to.
        ASSERT_EQ(::lstat(folder->c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777U, 0700U) << testCase.name;
        // Back to a sound session folder for the next case.
        fs::remove(session());
        fs::remove_all(moved);
        ASSERT_EQ(::mkdir(session().c_str(), 0700), 0);
        ASSERT_EQ(::chmod(session().c_str(), 0700), 0);
    }
}

TEST(UserRuntimeFolder, TheSessionRootIsRunUserUnlessTestsNameAnAbsoluteOne) {
    {
        ScopedEnvironment unset("ORVANTA_USER_RUNTIME_ROOT", std::nullopt);
        // With the variable unset or relative, the session root stays /run/user.
        EXPECT_EQ(userRuntimeRoot(), fs::path("/run/user"));
    }
    {
        ScopedEnvironment relative("ORVANTA_USER_RUNTIME_ROOT", "run/user");
        EXPECT_EQ(userRuntimeRoot(), fs::path("/run/user"));
    }
}

}  // namespace
}  // namespace orvanta::platform
