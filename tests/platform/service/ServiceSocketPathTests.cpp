/*
 * Tests where serviceSocketPath puts a service's socket: directly in XDG_RUNTIME_DIR when that is
 * a suitable private folder, otherwise in a per-user folder under /tmp named after the service and
 * the effective user id. That fallback folder must be created with mode 0700, and one that already
 * exists with a looser mode or as a link is refused. Each test sets its environment through
 * ScopedEnvironment, and ORVANTA_USER_RUNTIME_ROOT is pointed at an empty folder wherever no
 * session folder may be found.
 */
#include "platform/service/ServiceSocketPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/service/ServiceTestSupport.h"

namespace orvanta::platform {
namespace {

using testing::ScopedEnvironment;
using testing::TemporaryFolder;

// The process id and the clock count keep names apart between cases and between runs sharing /tmp.
std::string uniqueServiceName() {
    return "orvanta.test." + std::to_string(::getpid()) + "." +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::filesystem::path fallbackFolder(const std::string& name) {
    return "/tmp/" + name + "-" + std::to_string(::geteuid());
}

TEST(ServiceSocketPathTests, PrivateRuntimeFolderHoldsTheSocket) {
    TemporaryFolder runtime;
    ScopedEnvironment environment("XDG_RUNTIME_DIR", runtime.path().string());
    auto path = serviceSocketPath("app.orvanta.Orvanta.MCPService");
    ASSERT_TRUE(path.has_value()) << path.error();
    EXPECT_EQ(*path, runtime.path() / "app.orvanta.Orvanta.MCPService");
}

TEST(ServiceSocketPathTests, UnsuitableRuntimeFoldersFallBackToAPrivateTmpFolder) {
    TemporaryFolder shared;
    ::chmod(shared.path().c_str(), 0750);
    TemporaryFolder target;
    // The link points at another temporary folder, so that case tests only the refusal of a link.
    const auto link = shared.path().parent_path() / (shared.path().filename().string() + "-link");
    std::filesystem::create_directory_symlink(target.path(), link);
    struct Case {
        const char* name;
        std::optional<std::string> runtime;
    };
    const std::vector<Case> cases = {
        {"unset", std::nullopt},
        {"relative", std::string("run/user")},
        {"missing", std::string("/nonexistent/orvanta")},
        {"group access", shared.path().string()},
        {"a link", link.string()},
    };
    // No session folder either: /run/user stands empty.
    TemporaryFolder emptyRoot;
    ScopedEnvironment noSession("ORVANTA_USER_RUNTIME_ROOT", emptyRoot.path().string());
    for (const auto& testCase : cases) {
        const std::string name = uniqueServiceName();
        // The unset case passes nullopt for the variable.
        ScopedEnvironment environment("XDG_RUNTIME_DIR", testCase.runtime);
        auto path = serviceSocketPath(name);
        ASSERT_TRUE(path.has_value()) << testCase.name << ": " << path.error();
        EXPECT_EQ(*path, fallbackFolder(name) / name) << testCase.name;
        struct stat status {};
        // lstat does not follow links, so the check sees the folder itself; masking with 07777
        // keeps the setuid, setgid and sticky bits too, so any extra bit fails the 0700 check.
        ASSERT_EQ(::lstat(fallbackFolder(name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700u) << testCase.name;
        // Removing the folder keeps a later case or run from finding it.
        std::filesystem::remove(fallbackFolder(name));
    }
    std::filesystem::remove(link);
}

TEST(ServiceSocketPathTests, AnUnsafeFallbackFolderIsRefused) {
    ScopedEnvironment environment("XDG_RUNTIME_DIR", std::nullopt);
    TemporaryFolder emptyRoot;
    ScopedEnvironment noSession("ORVANTA_USER_RUNTIME_ROOT", emptyRoot.path().string());
    const std::string name = uniqueServiceName();
    const auto folder = fallbackFolder(name);

    // The chmod that follows sets 0755 whatever the umask removed, so the folder is surely open to
    // others.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ::chmod(folder.c_str(), 0755);
    auto open = serviceSocketPath(name);
    ASSERT_FALSE(open.has_value());
    EXPECT_NE(open.error().find("is not a private folder of this user"), std::string::npos) << open.error();
    std::filesystem::remove(folder);

    TemporaryFolder elsewhere;
    // The same path as a link to an existing folder is refused as well.
    std::filesystem::create_directory_symlink(elsewhere.path(), folder);
    auto linked = serviceSocketPath(name);
    ASSERT_FALSE(linked.has_value());
    EXPECT_NE(linked.error().find("is not a private folder of this user"), std::string::npos) << linked.error();
    std::filesystem::remove(folder);
}

TEST(ServiceSocketPathTests, PathsTooLongForASocketAddressAreRefused) {
    TemporaryFolder runtime;
    ScopedEnvironment environment("XDG_RUNTIME_DIR", runtime.path().string());
    // A socket address path holds 108 bytes including the terminating zero, hence 107; 120
    // characters exceed that even before the runtime folder is added.
    auto path = serviceSocketPath(std::string(120, 'x'));
    ASSERT_FALSE(path.has_value());
    EXPECT_NE(path.error().find("longer than the 107 bytes a socket address holds"), std::string::npos)
        << path.error();
    // A name containing a slash is refused too.
    EXPECT_FALSE(serviceSocketPath("a/b").has_value());
}

}  // namespace
}  // namespace orvanta::platform
