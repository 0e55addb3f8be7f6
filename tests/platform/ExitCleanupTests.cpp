#include "platform/ExitCleanup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/TemporaryFolder.h"

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;

class ExitCleanupTest : public testing::Test {
protected:
    void SetUp() override {
        testing::FLAGS_gtest_death_test_style = "fast";  // the child shares this folder
    }

    fs::path make(const char* name) const {
        const fs::path path = folder_.path() / name;
        std::ofstream(path) << name;
        return path;
    }

    testing_support::TemporaryFolder folder_{"exit-cleanup"};
};

// Each case ends a process by exit() while it holds files, as Qt's X11
// plugin does; what is left afterwards is looked at from outside. The
// holders live on the heap, as the owners of such files do: exit() destroys
// static objects, never the heap nor the stack.
TEST_F(ExitCleanupTest, AnExitRemovesTheFilesStillHeldThatAreStillOursAndSaysWhy) {
    const fs::path held = make("socket");
    const fs::path released = make("released");
    const fs::path replaced = make("replaced");
    EXPECT_EXIT(
        {
            explainExitWith("test.subsystem", "Cleanup", [] { return std::string("The X server went away."); });
            [[maybe_unused]] static auto* const heldFile = new FileHeldAtExit(held);
            static auto* const releasedFile = new FileHeldAtExit(released);
            [[maybe_unused]] static auto* const replacedFile = new FileHeldAtExit(replaced);
            releasedFile->release();
            // Another process took the path over (a newer copy's socket):
            // that file is not ours.
            const fs::path theirs = replaced.string() + ".new";
            std::ofstream(theirs) << "someone else's";
            fs::rename(theirs, replaced);
            std::exit(1);
        },
        testing::ExitedWithCode(1), "^[^\n]* error test.subsystem \\[Cleanup\\] The X server went away.\n$");
    EXPECT_FALSE(fs::exists(held));
    EXPECT_TRUE(fs::exists(released)) << "a released file is its owner's business";
    EXPECT_TRUE(fs::exists(replaced)) << "a file that is no longer ours stays";
}

TEST_F(ExitCleanupTest, AnExitAfterEveryFileWasReleasedSaysNothing) {
    const fs::path file = make("lock");
    EXPECT_EXIT(
        {
            std::optional<FileHeldAtExit> held(std::in_place, file);
            FileHeldAtExit moved(std::move(*held));
            held.reset();  // a moved-from holder releases nothing
            moved.release();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^$");
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(ExitCleanupTest, AMovedHolderStillHoldsTheFile) {
    const fs::path file = make("lock");
    EXPECT_EXIT(
        {
            std::optional<FileHeldAtExit> first(std::in_place, file);
            [[maybe_unused]] static auto* const second = new FileHeldAtExit(std::move(*first));
            first.reset();
            std::exit(2);
        },
        testing::ExitedWithCode(2), "ending before");
    EXPECT_FALSE(fs::exists(file));
}

// The owner's own removal on the ordinary road: the file goes only while it
// is still ours, and either way the exit handler no longer holds it.
TEST_F(ExitCleanupTest, ARemovedFileGoesOnlyWhileItIsOursAndIsHeldNoLonger) {
    const fs::path ours = make("socket");
    const fs::path replaced = make("replaced");
    EXPECT_EXIT(
        {
            static auto* const oursFile = new FileHeldAtExit(ours);
            static auto* const replacedFile = new FileHeldAtExit(replaced);
            const fs::path theirs = replaced.string() + ".new";
            std::ofstream(theirs) << "someone else's";
            fs::rename(theirs, replaced);
            oursFile->remove();
            replacedFile->remove();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^$");
    EXPECT_FALSE(fs::exists(ours));
    EXPECT_TRUE(fs::exists(replaced)) << "a file that is no longer ours stays";
}

}  // namespace
}  // namespace orvanta::platform
