/*
 * Tests LaunchAgentRegistration::registerIfNeeded, which decides whether to unregister, register
 * or leave the autostart entry alone. It records the identity it registered for in user defaults.
 * The decision table injects a System whose agent service wraps the real autostart backend in
 * RecordingService to count calls. The fixture points XDG_CONFIG_HOME at a temporary folder so
 * entries land there. Each case resets the entry and the defaults, runs registration, then
 * compares call counts, stored keys and the messages logged under the LaunchAgentRegistration
 * category. The remaining tests run the real identity and sandbox checks.
 */
#include "OrvantaMCPService/Registration/LaunchAgentRegistration.h"
#include "OrvantaMCPService/Versions/VersionText.h"
#include "platform/AutostartAgentService.h"
#include "platform/RunningExecutable.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using platform::LaunchAgentStatus;
using testing_support::ScopedEnvironment;
using testing_support::TemporaryFolder;

// Identity the injected System reports: version text, folder and hash separated by spaces, the
// same layout the running-copy test checks.
constexpr std::string_view identityNow = "1.0.0 (2) /opt/orvanta 00ff";
// Log line the table expects after each successful registration, naming the plist and identityNow.
constexpr std::string_view registeredLine =
    "Registered launch agent (app.orvanta.Orvanta.MCPService.plist) for 1.0.0 (2) /opt/orvanta 00ff.";

// Counters that RecordingService writes and each case reads afterwards.
struct Calls {
    int statusReads = 0;
    int registrations = 0;
    int unregistrations = 0;
};

// The real autostart entry, with its calls counted and unregistering able to fail.
class RecordingService final : public platform::LaunchAgentService {
public:
    RecordingService(platform::AutostartAgentService real, bool failUnregister, Calls& calls)
        : real_(std::move(real)), failUnregister_(failUnregister), calls_(calls) {}

    // Each override bumps its counter before acting, so the counts include calls whose result is
    // ignored.
    LaunchAgentStatus status() const override {
        ++calls_.statusReads;
        return real_.status();
    }
    Expected<void, std::string> registerAgent() override {
        ++calls_.registrations;
        return real_.registerAgent();
    }
    Expected<void, std::string> unregisterAgent() override {
        ++calls_.unregistrations;
        // With failUnregister set, the real entry is left in place and this text reaches the log
        // line the table expects.
        if (failUnregister_) {
            return unexpected(std::string("the entry is busy"));
        }
        return real_.unregisterAgent();
    }

private:
    platform::AutostartAgentService real_;
    bool failUnregister_;
    // Refers to the case's optional Calls, which must outlive this service.
    Calls& calls_;
};

// How the entry is prepared before a case: absent, registered by the real service, written as
// switched off by the user, or backed by a service with no executable path.
enum class Entry { none, ours, switchedOff, executableMissing };

// One row of the decision table: the inputs, then the expected status reads, unregistrations and
// registrations, the identity stored afterwards, whether the build key survives, and the exact log
// messages.
struct Case {
    const char* name;
    bool sandboxed;
    Entry entry;
    std::optional<std::string> storedIdentity;
    bool failUnregister;
    // Expected:
    int statusReads;
    int unregistrations;
    int registrations;
    std::optional<std::string> identityAfter;
    // The build key is set to 7 before each run; when this is false it must read back as 0.
    bool buildKeyRemains;
    std::vector<std::string> log;
};

class LaunchAgentRegistrationTest : public testing::Test {
protected:
    // Returns the whole file as bytes; a missing file gives an empty string because nothing is
    // read.
    std::string readText(const fs::path& file) const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TemporaryFolder config_{"launch-agent"};
    // Declared after config_, so the folder exists first and the variable is restored before the
    // folder is removed.
    ScopedEnvironment configHome_{"XDG_CONFIG_HOME", config_.path().string()};
    // Path the autostart backend is expected to use for this plist under the temporary config
    // home.
    fs::path entry_ = config_.path() / "autostart" / "app.orvanta.Orvanta.MCPService.desktop";
};

TEST_F(LaunchAgentRegistrationTest, DecisionTable) {
    const std::string switchedOff = "[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n";
    const std::string offFailure = "Failed to register the launch agent: The autostart entry " + entry_.string() +
                                   " was switched off by the user; it was left switched off.";
    // Rows read: name, sandboxed, entry, stored identity, failUnregister, then the expectations.
    // For example, "enabled, other build" reads status twice, unregisters once and registers once,
    // then stores identityNow and clears the build key. When registering fails, the old identity
    // and the build key are kept.
    const Case cases[] = {
        {"sandboxed", true, Entry::ours, "old", false, 0, 0, 0, "old", true,
         {"Skipping launch-agent registration: this process is sandboxed."}},
        {"enabled, same identity", false, Entry::ours, std::string(identityNow), false, 1, 0, 0,
         std::string(identityNow), true, {"Launch agent already registered for 1.0.0 (2) /opt/orvanta 00ff."}},
        {"enabled, other build", false, Entry::ours, "1.0.0 (1) /opt/orvanta 00ff", false, 2, 1, 1,
         std::string(identityNow), false,
         {"Unregistered a stale launch agent before re-registering.", std::string(registeredLine)}},
        {"enabled, nothing stored", false, Entry::ours, std::nullopt, false, 2, 1, 1, std::string(identityNow), false,
         {"Unregistered a stale launch agent before re-registering.", std::string(registeredLine)}},
        {"not registered, same identity", false, Entry::none, std::string(identityNow), false, 2, 0, 1,
         std::string(identityNow), false, {std::string(registeredLine)}},
        {"unregistering fails", false, Entry::ours, "old", true, 2, 1, 1, std::string(identityNow), false,
         {"Failed to unregister the stale launch agent: the entry is busy", std::string(registeredLine)}},
        {"switched off by the user", false, Entry::switchedOff, "old", false, 2, 0, 1, "old", true, {offFailure}},
        {"executable not found", false, Entry::executableMissing, "old", false, 2, 0, 1, "old", true,
         {"Failed to register the launch agent: The running executable's path could not be resolved."}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case starts with no autostart entries, no stored identity unless the row gives one,
        // and the build key set to 7.
        fs::remove_all(config_.path() / "autostart");
        auto defaults = platform::UserDefaults::standard();
        ASSERT_TRUE(defaults.remove(LaunchAgentRegistration::lastRegisteredIdentityKey));
        if (testCase.storedIdentity) {
            ASSERT_TRUE(defaults.set(LaunchAgentRegistration::lastRegisteredIdentityKey, *testCase.storedIdentity));
        }
        ASSERT_TRUE(defaults.set(LaunchAgentRegistration::lastRegisteredBuildKey, std::int64_t{7}));

        auto real = platform::AutostartAgentService::forPlistName("app.orvanta.Orvanta.MCPService.plist");
        if (testCase.entry == Entry::ours) {
            ASSERT_TRUE(real.registerAgent());
        } else if (testCase.entry == Entry::switchedOff) {
            fs::create_directories(entry_.parent_path());
            std::ofstream(entry_) << switchedOff;
        } else if (testCase.entry == Entry::executableMissing) {
            // Swaps in a service built with no executable path, so registering through it fails
            // with the path error in the table.
            real = platform::AutostartAgentService(entry_, std::nullopt, "app.orvanta.Orvanta.MCPService");
        }
        // Stays empty unless the agent factory runs; the sandboxed row relies on this to show no
        // service was made.
        std::optional<Calls> calls;
        const LaunchAgentRegistration::System system{
            .isSandboxed = [&] { return testCase.sandboxed; },
            .agentService =
                [&](std::string_view plistName) -> std::unique_ptr<platform::LaunchAgentService> {
                EXPECT_EQ(plistName, "app.orvanta.Orvanta.MCPService.plist");
                // emplace gives each service it creates a fresh Calls, so only the latest
                // service's counts are checked.
                return std::make_unique<RecordingService>(real, testCase.failUnregister, calls.emplace());
            },
            .identity = [] { return std::string(identityNow); },
            .defaults = &platform::UserDefaults::standard,
        };

        platform::LogCapture capture;
        // Snapshot used to show that an entry the user switched off is not rewritten.
        const std::string entryBefore = readText(entry_);
        LaunchAgentRegistration::registerIfNeeded(system);

        if (testCase.sandboxed) {
            EXPECT_FALSE(calls) << "no service is even made";
        } else {
            ASSERT_TRUE(calls);
            EXPECT_EQ(calls->statusReads, testCase.statusReads);
            EXPECT_EQ(calls->unregistrations, testCase.unregistrations);
            EXPECT_EQ(calls->registrations, testCase.registrations);
        }
        EXPECT_EQ(defaults.string(LaunchAgentRegistration::lastRegisteredIdentityKey), testCase.identityAfter);
        EXPECT_EQ(defaults.integer(LaunchAgentRegistration::lastRegisteredBuildKey), testCase.buildKeyRemains ? 7 : 0);
        if (testCase.entry == Entry::switchedOff) {
            EXPECT_EQ(readText(entry_), entryBefore) << "the user's choice stands";
        }
        std::vector<std::string> messages;
        // Only records in the LaunchAgentRegistration category are compared, so other categories
        // cannot disturb the expected log.
        for (const auto& record : capture.records()) {
            if (record.category == "LaunchAgentRegistration") {
                messages.push_back(record.message);
            }
        }
        EXPECT_EQ(messages, testCase.log);
    }
}

// With SNAP unset the copy is not treated as sandboxed. The real identity is built and
// registration happens once; a second call only logs that it is already registered.
TEST_F(LaunchAgentRegistrationTest, TheRunningCopyRegistersOnceForItsIdentity) {
    ScopedEnvironment snap("SNAP", std::nullopt);
    const std::string identity = LaunchAgentRegistration::identity();
    const std::string folder = platform::runningExecutablePath()->parent_path().string();
    // The identity starts with the version text, a space and the executable's folder, then another
    // space; the +2 counts the two spaces.
    EXPECT_EQ(identity.substr(0, versionText().size() + folder.size() + 2), versionText() + " " + folder + " ");
    const std::string hash = identity.substr(versionText().size() + folder.size() + 2);
    EXPECT_EQ(hash, LaunchAgentRegistration::codeSigningUniqueHash());
    // The remaining hash must be exactly 64 lowercase hex digits.
    EXPECT_EQ(hash.size(), 64U);
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);

    LaunchAgentRegistration::registerIfNeeded();
    EXPECT_TRUE(fs::exists(entry_));
    EXPECT_EQ(platform::UserDefaults::standard().string(LaunchAgentRegistration::lastRegisteredIdentityKey), identity);

    platform::LogCapture capture;
    LaunchAgentRegistration::registerIfNeeded();
    // A single record shows that the second call did not register again.
    ASSERT_EQ(capture.records().size(), 1U);
    EXPECT_EQ(capture.records()[0].message, "Launch agent already registered for " + identity + ".");
}

TEST_F(LaunchAgentRegistrationTest, ASandboxedCopyTouchesNothing) {
    // A SNAP value marks the process as sandboxed, so neither the autostart folder nor the
    // defaults file is created.
    ScopedEnvironment snap("SNAP", "/snap/orvanta/1");
    LaunchAgentRegistration::registerIfNeeded();
    EXPECT_FALSE(fs::exists(config_.path() / "autostart"));
    EXPECT_FALSE(fs::exists(platform::UserDefaults::standard().file()));
}

// Each byte becomes two lowercase digits with its leading zero kept, so 0x00, 0x0A, 0xFF give
// 000aff; no bytes give an empty string.
TEST(LaunchAgentIdentity, LowercaseHexKeepsLeadingZeros) {
    const std::uint8_t bytes[] = {0x00, 0x0A, 0xFF};
    EXPECT_EQ(LaunchAgentRegistration::lowercaseHex(bytes), "000aff");
    EXPECT_EQ(LaunchAgentRegistration::lowercaseHex({}), "");
}

}  // namespace
}  // namespace orvanta
