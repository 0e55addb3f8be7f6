/*
 * Checks the default probe, which learns the installed version by asking a running server over the
 * local service connection instead of using an injected lambda. Each test sets XDG_RUNTIME_DIR to
 * a private folder, and status() combines the server's answer with the published manifest.
 */
#include <gtest/gtest.h>

#include <memory>

#include "InstallerTestSupport.h"
#include "OrvantaMCPService/MachServiceListener/ServiceHost.h"
#include "platform/InfoDictionary.h"

namespace orvanta::testing {
namespace {

using Status = MCPServerInstallationStatus;

// The server application's side answers serverInfo itself; nothing else is asked.
class NoOtherRequests final : public MCPServerRequestHandling {
public:
    // Rejects every request as unsupported, named by its case. The version query is answered by
    // the host itself, so reaching this would mean an unexpected request.
    asio::awaitable<Expected<ServiceResponse, ServiceError>> handle(ServiceRequest request) override {
        co_return unexpected(ServiceError::unsupportedRequest(std::string(request.caseName())));
    }
    asio::awaitable<void> peerDidDisconnect() override { co_return; }
};

class InstalledServerTests : public InstallerTest {
protected:
    // The default probe: the installed version comes from the local service.
    [[nodiscard]] LiveMCPServerInstallationService installer() {
        // No probe is passed, so the constructor's default probe is used.
        return LiveMCPServerInstallationService(*platform::URL::parse(server_.url("/")), AppVersion{"2.0", "26.1.0"},
                                                platform::URLSession().transport());
    }

    // Declared before runtimeVariable_ so the folder exists by the time the variable is set to its
    // path.
    testing_support::TemporaryFolder runtime_{"installer-runtime"};
    testing_support::ScopedEnvironment runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.path().string()};
};

TEST_F(InstalledServerTests, TheInstalledVersionIsWhatTheRunningServerAnswers) {
    // The running server reports the version set here, 1.2.
    const platform::ScopedMainBundleInfo serverInfo(nlohmann::json{{"CFBundleShortVersionString", "1.2"}});
    auto listening = ServiceHost::listen(context_.get_executor(), std::make_shared<NoOtherRequests>(),
                                         ServiceConstants::peerCodeSigningRequirement);
    ASSERT_TRUE(listening) << listening.error().message;
    // 1.10 is newer than 1.2 numerically, though smaller as text.
    publish({entry("1.10")});
    auto service = installer();
    EXPECT_EQ(run(service.status()), Status::outdated("1.2", "1.10"));

    publish({entry("1.2")});
    EXPECT_EQ(run(service.status()), Status::installed("1.2"));
}

TEST_F(InstalledServerTests, NoListeningServerIsNotInstalled) {
    publish({entry("1.10")});
    auto service = installer();
    // With nothing listening, the probe finds no version, which reads as not installed rather than
    // as an error.
    EXPECT_EQ(run(service.status()), Status::notInstalled());
    EXPECT_EQ(server_.requestedPaths().size(), 1U);  // the manifest is read all the same
}

}  // namespace
}  // namespace orvanta::testing
