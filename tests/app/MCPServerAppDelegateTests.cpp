/*
 * Drives the app delegate's launch and quit through a fixture in which every injected step, and a
 * recording CompanionLink, appends a named event to one shared list, so each test can compare the
 * exact order of steps. applicationDidFinishLaunching only starts the work, so the tests pump
 * mainThread_ with runUntil or runPending until the model shows an endpoint or an awaited event
 * appears. Whether a copy counts as a launch agent start depends on XPC_SERVICE_NAME, which each
 * test sets through ScopedEnvironment. Log output is checked through a LogCapture that is narrowed
 * to the shell's category.
 */
#include "OrvantaMCPService/Registration/LaunchAgentRegistration.h"
#include "app/EarlierSettings.h"
#include "app/MCPServerAppDelegate.h"
#include "app/MCPServerRequestHandler.h"
#include "app/ServiceHostLink.h"
#include "app/ShellLog.h"
#include "platform/Log.h"

#include "tests/app/EndpointTestSupport.h"

#include <fstream>

namespace orvanta {
namespace {

using testing_support::EndpointControllerTest;
using testing_support::ScopedEnvironment;
using testing_support::freePort;
using testing_support::isFree;

// The local service, recorded: what the delegate asked of it, in order.
// listen() and watchConnectionCounts() run on the loop; the test reads the
// events after the main thread has heard of them.
class RecordingLink final : public CompanionLink {
public:
    // Keeps a reference to the fixture's event list, so the list must outlive the link. The
    // fixture declares events_ before link_, and members are built in declaration order, so the
    // list exists first.
    explicit RecordingLink(std::vector<std::string>& events) : events_(events) {}

    // Records the call and keeps the handler before it decides the result, so a failing listen
    // still leaves its event in order. A set failure comes back as the error text, which the
    // delegate passes to writeError before it terminates.
    Expected<void, std::string> listen(std::shared_ptr<MCPServerRequestHandler> handler) override {
        events_.push_back("listen");
        handler_ = std::move(handler);
        if (failure) {
            return unexpected(*failure);
        }
        return {};
    }
    std::shared_ptr<AppServiceClient> appClient() const override { return nullptr; }
    // Keeps the callback so that a test can push a connection count by calling onCount_ itself, as
    // the loop would.
    void watchConnectionCounts(std::function<void(std::int64_t)> onCount) override {
        events_.push_back("watch counts");
        onCount_ = std::move(onCount);
    }
    // Clearing the callback lets a test see afterwards whether counts are still watched. The
    // failed-listen test expects it to be empty.
    void stopWatchingConnectionCounts() override {
        events_.push_back("stop watching counts");
        onCount_ = nullptr;
    }

    // When set, listen fails with exactly this text.
    std::optional<std::string> failure;
    std::shared_ptr<MCPServerRequestHandler> handler_;
    std::function<void(std::int64_t)> onCount_;

private:
    std::vector<std::string>& events_;
};

class AppDelegateTest : public EndpointControllerTest {
protected:
    std::unique_ptr<MCPServerAppDelegate> makeDelegate() { return makeDelegate(link_); }
    // This overload lets a test pass the real ServiceHostLink while every other step still records
    // its event.
    std::unique_ptr<MCPServerAppDelegate> makeDelegate(CompanionLink& link) {
        return std::make_unique<MCPServerAppDelegate>(recordedSteps(link));
    }
    // Every step of the launch and the quit recorded in `events_`.
    MCPServerAppDelegate::Dependencies recordedSteps(CompanionLink& link) {
        // The designated initializers must follow the member order of Dependencies. Each server
        // that the wrapped factory makes records "bind", which is why "bind" comes after "listen"
        // and "watch counts". otherCopies reads others_ only when it is called.
        return MCPServerAppDelegate::Dependencies{
            .loop = loop_.executor(),
            .mainThread = mainThread_,
            .model = model_,
            .link = link,
            .serverFactory = serverFactory([this] { events_.push_back("bind"); }),
            .otherCopies = [this] { return others_; },
            .askToQuit = [this](pid_t pid) { events_.push_back("ask " + std::to_string(pid) + " to quit"); },
            .carryOverEarlierSettings = [this] { events_.push_back("carry over earlier settings"); },
            .registerLaunchAgent = [this] { events_.push_back("register launch agent"); },
            .terminate = [this] { events_.push_back("terminate"); },
            .replyToApplicationShouldTerminate =
                [this](bool reply) { events_.push_back(reply ? "may terminate" : "may not terminate"); },
            .writeError = [this](const std::string& text) { events_.push_back("stderr: " + text); },
            .fallbackPort = fallbackPort_,
        };
    }

    // A linear search over the events, used as the condition that runUntil waits for.
    bool sawEvent(const std::string& event) const {
        return std::find(events_.begin(), events_.end(), event) != events_.end();
    }

    std::vector<std::string> events_;
    RecordingLink link_{events_};
    // The running copies the delegate finds. When it is empty this is the only copy, and the
    // launch goes on.
    std::vector<platform::RunningCopy> others_;
};

// What the shell logged: "<level> <message>", its other records left out.
std::vector<std::string> shellLines(const platform::LogCapture& capture) {
    // Keeps only the shell's own records and reduces each level to "info" or "other", so the tests
    // compare exact text.
    std::vector<std::string> lines;
    for (const auto& record : capture.records()) {
        if (record.category == shellLogCategory) {
            lines.push_back((record.level == platform::LogLevel::info ? "info " : "other ") + record.message);
        }
    }
    return lines;
}

// The words by which scripts/run tells the line of a copy that ends from
// every other line of the log.
std::string secondCopyEndsFragment() {
    // ORVANTA_SOURCE_DIR comes from the build. If the file cannot be read, getline leaves the
    // fragment empty, and the test that uses it asserts against that.
    std::ifstream file(ORVANTA_SOURCE_DIR "/app/second-copy-ends.txt");
    std::string fragment;
    std::getline(file, fragment);
    return fragment;
}

TEST(AppDelegate, OnlyANamedServiceCountsAsALaunchAgentStart) {
    // An unset, empty or "0" variable means a start by hand. A service name or "1" means a start
    // by the launch agent.
    const struct {
        std::optional<std::string> value;
        bool agent;
    } cases[] = {{std::nullopt, false}, {"", false}, {"0", false}, {"app.orvanta.Orvanta.MCPService", true}, {"1", true}};
    for (const auto& testCase : cases) {
        // value_or gives the unset case a readable label in the trace.
        SCOPED_TRACE(testCase.value.value_or("<unset>"));
        ScopedEnvironment variable("XPC_SERVICE_NAME", testCase.value);
        EXPECT_EQ(MCPServerAppDelegate::isRunningAsLaunchAgent(), testCase.agent);
    }
}

TEST_F(AppDelegateTest, LaunchesInOrderAndQuitsOnlyAfterTheEndpointStopped) {
    auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    // The launch runs on the loop and publishes the endpoint through the main thread, so the test
    // has to run that thread until the model shows it.
    EXPECT_TRUE(mainThread_.runUntil([&] { return model_.endpoint().has_value(); }));
    EXPECT_EQ(events_, (std::vector<std::string>{"carry over earlier settings", "register launch agent", "listen",
                                                 "watch counts", "bind"}));
    // With no other copies and no earlier settings, the first bind uses the configured port.
    EXPECT_EQ(model_.endpoint(), urlFor(configuredPort_));

    // Calls the stored callback as the loop would. The count reaches the model only once the main
    // thread runs, hence runUntil.
    link_.onCount_(2);
    EXPECT_TRUE(mainThread_.runUntil([&] { return model_.activeConnections() == 2; }));

    // Cleared so that the quit's own steps can be compared by themselves.
    events_.clear();
    // The reply is deferred. The real answer comes later through
    // replyToApplicationShouldTerminate, recorded as "may terminate".
    EXPECT_EQ(delegate->applicationShouldTerminate(), platform::TerminateReply::later);
    EXPECT_TRUE(mainThread_.runUntil([&] { return sawEvent("may terminate"); }));
    EXPECT_EQ(events_, (std::vector<std::string>{"stop watching counts", "may terminate"}));
    // Checked only after "may terminate", so this proves that the port was released before the
    // reply.
    EXPECT_TRUE(isFree(configuredPort_)) << "the endpoint stopped before the reply";
}

// It carries no settings over either: nothing but the line and the end.
TEST_F(AppDelegateTest, ASecondCopyStartedByHandSaysWhyAndQuitsBeforeAnythingElse) {
    // Unset, so that every case counts as a start by hand.
    ScopedEnvironment variable("XPC_SERVICE_NAME", std::nullopt);
    const std::string fragment = secondCopyEndsFragment();
    // An empty fragment would be found in any line, which would make the check at the end of each
    // case pass for nothing.
    ASSERT_FALSE(fragment.empty());
    // A running copy without a menu (headless, no tray) is stopped with kill.
    const struct {
        std::vector<platform::RunningCopy> others;
        std::string line;
    } cases[] = {
        {{{4242, "http://127.0.0.1:8723/mcp"}},
         "info Another copy of OrvantaMCPServer is running (pid 4242, endpoint http://127.0.0.1:8723/mcp), so this "
         "one ends. To stop it, choose Quit OrvantaMCPServer in its menu, if it shows one, or run: kill 4242"},
        {{{4242, std::nullopt}},
         "info Another copy of OrvantaMCPServer is running (pid 4242), so this one ends. To stop it, choose Quit "
         "OrvantaMCPServer in its menu, if it shows one, or run: kill 4242"},
        {{{4242, std::nullopt}, {4343, "http://127.0.0.1:9000/mcp"}},
         "info Other copies of OrvantaMCPServer are running (pid 4242; pid 4343, endpoint "
         "http://127.0.0.1:9000/mcp), so this one ends. To stop them, choose Quit OrvantaMCPServer in their menus, "
         "if they show one, or run: kill 4242 4343"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.line);
        // Each case gets fresh events, its own log capture and a new delegate, so nothing carries
        // over between cases.
        events_.clear();
        others_ = testCase.others;
        platform::LogCapture log;
        auto delegate = makeDelegate();
        delegate->applicationDidFinishLaunching();
        // One pass of the pending main-thread work is enough. The only event is "terminate": no
        // settings, no registration and no listen.
        mainThread_.runPending();
        EXPECT_EQ(events_, (std::vector<std::string>{"terminate"}));
        const auto lines = shellLines(log);
        EXPECT_EQ(lines, std::vector<std::string>{testCase.line});
        // Asserted before lines[0] is indexed.
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_NE(lines[0].find(fragment), std::string::npos) << "scripts/run would not see why it ended";
    }
}

TEST_F(AppDelegateTest, ALaunchAgentCopyAsksTheOthersToQuitSaysSoAndGoesOn) {
    // Set, so that this copy counts as started at login.
    ScopedEnvironment variable("XPC_SERVICE_NAME", "app.orvanta.Orvanta.MCPService");
    others_ = {{4242, "http://127.0.0.1:8723/mcp"}, {4343, std::nullopt}};
    platform::LogCapture log;
    auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(mainThread_.runUntil([&] { return model_.endpoint().has_value(); }));
    // Each other copy is asked to quit by its pid, in the order found, before any of the usual
    // launch steps. The launch then proceeds in full.
    EXPECT_EQ(events_, (std::vector<std::string>{"ask 4242 to quit", "ask 4343 to quit", "carry over earlier settings",
                                                 "register launch agent", "listen", "watch counts", "bind"}));
    const auto lines = shellLines(log);
    EXPECT_EQ(lines, std::vector<std::string>{
                         "info Other copies of OrvantaMCPServer are running (pid 4242, endpoint "
                         "http://127.0.0.1:8723/mcp; pid 4343) and this copy was started at login "
                         "(XPC_SERVICE_NAME is set): asking them to quit; this copy takes over."});
    for (const auto& line : lines) {
        // The takeover line must not contain the fragment, or the script would report that this
        // copy had ended.
        EXPECT_EQ(line.find(secondCopyEndsFragment()), std::string::npos) << "scripts/run would say it ended";
    }
    (void)delegate->applicationShouldTerminate();
    EXPECT_TRUE(mainThread_.runUntil([&] { return sawEvent("may terminate"); }));
}

// An earlier version kept the port and the launch agent's identity in the
// companion's folder: both are in this version's settings before the
// registration and the first bind read them.
TEST_F(AppDelegateTest, ACopyThatGoesOnCarriesTheEarlierSettingsOverBeforeItRegistersAndBinds) {
    // Cleared, so the environment cannot supply the port and the first bind has to use the
    // carried-over one.
    ScopedEnvironment noPortVariable("ORVANTA_MCP_PORT", std::nullopt);
    // A free port, so that the carried-over value can actually be bound and observed in the
    // endpoint URL.
    const int earlierPort = freePort();
    const std::string earlierIdentity = "1.0.0 (1) /opt/orvanta unsigned";
    const auto earlierFolder = config_.path() / "app.orvanta.Orvanta";
    std::filesystem::create_directories(earlierFolder);
    // Writes the two keys the later steps read: the port and the identity that the registration
    // compares with.
    std::ofstream(earlierFolder / "defaults.json")
        << R"({"MCPHTTPServerPort": )" << earlierPort << R"(, "LaunchAgentRegistration.lastRegisteredIdentity": ")"
        << earlierIdentity << R"("})";

    // Starts from the recording steps and replaces two of them. The real carry-over runs before
    // its event is recorded, and the registration step reports the stored identity as it finds it
    // at that moment.
    auto steps = recordedSteps(link_);
    steps.carryOverEarlierSettings = [this] {
        carryOverEarlierSettings();
        events_.push_back("carry over earlier settings");
    };
    // What the registration compares with, read where it reads it.
    steps.registerLaunchAgent = [this] {
        // If nothing was carried over, the event reads "over nothing", so the expected text fails.
        const auto stored = LaunchAgentRegistration::System::running().defaults().string(
            LaunchAgentRegistration::lastRegisteredIdentityKey);
        events_.push_back("register launch agent over " + stored.value_or("nothing"));
    };
    platform::LogCapture log;
    // Built on the stack from the altered steps rather than through makeDelegate.
    MCPServerAppDelegate delegate(std::move(steps));
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(mainThread_.runUntil([&] { return model_.endpoint().has_value(); }));
    EXPECT_EQ(events_, (std::vector<std::string>{"carry over earlier settings",
                                                 "register launch agent over " + earlierIdentity, "listen",
                                                 "watch counts", "bind"}));
    EXPECT_EQ(model_.endpoint(), urlFor(earlierPort)) << "the first bind used the earlier port";
    // The carried-over port is also stored in the current settings, not only used once.
    EXPECT_EQ(storedPort(), earlierPort);
    EXPECT_EQ(shellLines(log), std::vector<std::string>{"info Carried over the earlier settings of " +
                                                        (earlierFolder / "defaults.json").string() + "."});
    (void)delegate.applicationShouldTerminate();
    EXPECT_TRUE(mainThread_.runUntil([&] { return sawEvent("may terminate"); }));
}

TEST_F(AppDelegateTest, AListenerThatCannotStartStopsTheLaunchInOrder) {
    // The text reaches writeError unchanged and appears in the stderr event.
    link_.failure = "Failed to set the peer code-signing requirement (status -67050)";
    auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(mainThread_.runUntil([&] { return sawEvent("terminate"); }));
    // Neither "watch counts" nor "bind" occurs: the failure at listen stops the launch before
    // counts are watched or a server is made.
    EXPECT_EQ(events_, (std::vector<std::string>{"carry over earlier settings", "register launch agent", "listen",
                                                 "stderr: Failed to set the peer code-signing requirement (status -67050)",
                                                 "terminate"}));
    events_.clear();
    (void)delegate->applicationShouldTerminate();
    EXPECT_TRUE(mainThread_.runUntil([&] { return sawEvent("may terminate"); }));
    // The quit still calls stopWatchingConnectionCounts even though watching never began, so the
    // link must accept that order.
    EXPECT_EQ(events_, (std::vector<std::string>{"stop watching counts", "may terminate"}));
    EXPECT_FALSE(link_.onCount_) << "counts were never watched";
}

TEST_F(AppDelegateTest, ALocalServiceThatCannotBeListenedOnStopsTheLaunchInOrder) {
    // The real link: its socket would lie in a folder that does not exist.
    testing_support::TemporaryFolder root("no-socket");
    // The "missing" folder is never created, so the real link cannot place its socket there and
    // listen fails.
    const auto socketPath = root.path() / "missing" / "service";
    ServiceHostOptions options;
    options.socketPath = socketPath;
    ServiceHostLink link(loop_.executor(), options);
    auto delegate = makeDelegate(link);
    delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(mainThread_.runUntil([&] { return sawEvent("terminate"); }));
    // Asserted first so that the indexing below stays in range. Only four events occur, because
    // the real link records nothing itself.
    ASSERT_EQ(events_.size(), 4U) << "carry over, register, the error, terminate; nothing bound";
    EXPECT_EQ(events_[0], "carry over earlier settings");
    EXPECT_EQ(events_[1], "register launch agent");
    EXPECT_TRUE(events_[2].starts_with("stderr: ")) << events_[2];
    // The error text names the socket path, which tells the user where listening failed.
    EXPECT_NE(events_[2].find(socketPath.string()), std::string::npos) << events_[2];
    EXPECT_EQ(events_[3], "terminate");
    // No server was made, so the configured port was never taken.
    EXPECT_TRUE(isFree(configuredPort_));
    (void)delegate->applicationShouldTerminate();
    EXPECT_TRUE(mainThread_.runUntil([&] { return sawEvent("may terminate"); }));
}

TEST_F(AppDelegateTest, TheLaunchOnTheLoopDoesNotNeedTheDelegate) {
    auto delegate = makeDelegate();
    // Kept before the launch so that the test can still stop the endpoint after the delegate is
    // gone.
    const auto endpoint = delegate->endpoint();
    delegate->applicationDidFinishLaunching();
    // The launch already handed to the loop must complete on what it captured, without reaching
    // back into the destroyed delegate.
    delegate.reset();  // before the loop has run the launch: nothing of it may be touched
    EXPECT_TRUE(mainThread_.runUntil([&] { return model_.endpoint().has_value(); }));
    EXPECT_EQ(events_, (std::vector<std::string>{"carry over earlier settings", "register launch agent", "listen",
                                                 "watch counts", "bind"}));
    // No delegate remains to quit, so the test stops the endpoint itself.
    await(endpoint->stop());
}

TEST_F(AppDelegateTest, QuittingWhileTheEndpointStartsLeavesNothingListening) {
    // Quits straight after starting the launch, before the main thread has run any of it.
    auto delegate = makeDelegate();
    delegate->applicationDidFinishLaunching();
    (void)delegate->applicationShouldTerminate();
    EXPECT_TRUE(mainThread_.runUntil([&] { return sawEvent("may terminate"); }));
    // The start and the stop overlap, yet once the reply arrives the configured port is free.
    EXPECT_TRUE(isFree(configuredPort_));
}

}  // namespace
}  // namespace orvanta
