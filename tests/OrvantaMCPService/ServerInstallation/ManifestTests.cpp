/*
 * Tests how the installer reads its manifest: where it is fetched from, and which answers fail and
 * with what detail. It also tests what makes a body malformed, how the newest compatible entry is
 * chosen, and how status() joins the probed version with it. expectManifestFailure checks both
 * public paths for each failure, because latestVersion() hides the error while downloadLatest()
 * returns it. Installers come from the fixture, so the manifest is read from the canned server
 * unless a test passes its own transport.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstallerTestSupport.h"

namespace orvanta::testing {
namespace {

using Error = MCPServerInstallationError;
using Status = MCPServerInstallationStatus;

class ManifestTests : public InstallerTest {
protected:
    // Both roads that report a manifest failure: latestVersion() swallows it,
    // downloadLatest() passes it on unchanged.
    void expectManifestFailure(LiveMCPServerInstallationService& installer, const std::string& detail) {
        EXPECT_EQ(run(installer.latestVersion()), std::nullopt);
        const auto download = run(installer.downloadLatest());
        ASSERT_FALSE(download);
        EXPECT_EQ(download.error(), Error::manifest(detail));
    }
};

// A base path with or without a trailing slash reaches the same manifest. The answer publish()
// sets at the root is not requested, as the recorded paths show.
TEST_F(ManifestTests, TheManifestIsVersionsJSONUnderTheBaseURL) {
    publish({entry("1.4")});
    for (const std::string base : {"/releases", "/releases/"}) {
        server_.answer("/releases/versions.json", CannedHTTPServer::response(200, manifest({entry("1.4")})));
        auto installer = service(std::nullopt, base);
        const auto latest = run(installer.latestVersion());
        ASSERT_TRUE(latest) << base;
        EXPECT_EQ(latest->version, "1.4");
    }
    EXPECT_EQ(server_.requestedPaths(), (std::vector<std::string>{"/releases/versions.json", "/releases/versions.json"}));
}

TEST_F(ManifestTests, AnswersThatAreNotASuccessFailWithTheirCode) {
    // A 304 fails like other non-success answers, with its code in the detail.
    server_.answer("/versions.json", CannedHTTPServer::response(304, ""));
    auto installer = service();
    expectManifestFailure(installer, "unexpected response (304)");

    server_.answer("/versions.json", CannedHTTPServer::response(404, manifest({entry("1.0")})));  // the body is not read
    expectManifestFailure(installer, "unexpected response (404)");
    EXPECT_EQ(Error::manifest("unexpected response (404)").message(),
              "Couldn't check for the MCP server: unexpected response (404)");
}

// This transport returns a body with no status code, which the installer reports as -1.
TEST_F(ManifestTests, AnAnswerThatIsNotHTTPCountsAsCodeMinusOne) {
    auto notHTTP = [](platform::URLRequest request) -> asio::awaitable<Expected<platform::URLLoadResult, platform::URLLoadError>> {
        co_return platform::URLLoadResult{manifest({entry("1.0")}), platform::URLResponse{request.url, std::nullopt}};
    };
    LiveMCPServerInstallationService installer(*platform::URL::parse("https://updates.example.com"),
                                               AppVersion{"2.0", "26.1.0"}, notHTTP,
                                               []() -> asio::awaitable<std::optional<std::string>> { co_return "1.0"; });
    expectManifestFailure(installer, "unexpected response (-1)");
}

TEST_F(ManifestTests, ATransportFailureCarriesItsDescription) {
    // Binding port 0 and closing the acceptor leaves a port with no listener, so the connection is
    // refused.
    asio::ip::tcp::acceptor closed(context_, {asio::ip::make_address("127.0.0.1"), 0});
    const auto port = closed.local_endpoint().port();
    closed.close();
    LiveMCPServerInstallationService installer(
        *platform::URL::parse("http://127.0.0.1:" + std::to_string(port)), AppVersion{"2.0", "26.1.0"},
        platform::URLSession().transport(), []() -> asio::awaitable<std::optional<std::string>> { co_return "1.0"; });
    const auto download = run(installer.downloadLatest());
    ASSERT_FALSE(download);
    EXPECT_EQ(download.error().kind, Error::Kind::manifest);
    // Matched on a fragment because the capitalisation of the transport's text is not fixed.
    EXPECT_THAT(download.error().detail, ::testing::HasSubstr("onnect"));
}

// Each body must fail with the same detail: empty or non-JSON text, a non-array, or an array
// holding a non-object or null. So must an entry with a missing field, a wrong type, a fractional
// size, a relative URL or a URL containing a space.
TEST_F(ManifestTests, AnythingButAnArrayOfWholeEntriesIsMalformed) {
    auto withoutNotes = EntryJSON{}.json();
    // notes must be present even though it may be empty.
    withoutNotes.erase("notes");
    auto sizeAsText = EntryJSON{}.json();
    sizeAsText["size"] = "12";
    auto fractionalSize = EntryJSON{}.json();
    fractionalSize["size"] = 1.5;
    auto relativeURL = EntryJSON{}.json();
    relativeURL["url"] = "OrvantaMCPServer.zip";
    auto urlWithSpace = EntryJSON{}.json();
    urlWithSpace["url"] = "https://example.com/Orvanta MCP Server.zip";
    auto numericBuild = EntryJSON{}.json();
    numericBuild["build"] = 7;
    const std::string bodies[] = {
        "",
        "not json",
        "{}",
        R"({"versions":[]})",
        "[1]",
        "[" + withoutNotes.dump() + "]",
        "[" + sizeAsText.dump() + "]",
        "[" + fractionalSize.dump() + "]",
        "[" + relativeURL.dump() + "]",
        "[" + urlWithSpace.dump() + "]",
        "[" + numericBuild.dump() + "]",
        "[" + EntryJSON{}.json().dump() + ", null]",
    };
    auto installer = service("1.0");
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        server_.answer("/versions.json", CannedHTTPServer::response(200, body));
        expectManifestFailure(installer, "malformed manifest");
    }
}

TEST_F(ManifestTests, NoCompatibleEntryIsAFailureOfItsOwn) {
    auto installer = service("1.0");
    publish({});
    expectManifestFailure(installer, "no compatible MCP server version");
    // One entry needs a newer companion (2.1 against 2.0), the other a newer system (27 against
    // 26.1.0); skipping both leaves nothing.
    publish({needing(entry("3.0"), "2.1", "1.0"), needing(entry("3.1"), "1.0", "27")});
    expectManifestFailure(installer, "no compatible MCP server version");
    EXPECT_EQ(Error::manifest("no compatible MCP server version").message(),
              "Couldn't check for the MCP server: no compatible MCP server version");
}

// Versions compare component by component as numbers, so 1.10 beats 1.9 and 1.0.1 beats 1.0.
// Builds decide only between identical version texts, and when the build ties too, the earlier
// entry stays.
TEST_F(ManifestTests, TheNewestCompatibleEntryWinsInNumericOrder) {
    // The companion is 2.0 on 26.1.0. Notes tell entries with equal versions apart.
    const struct {
        const char* name;
        std::vector<EntryJSON> entries;
        std::string version;
        std::string notes;
    } cases[] = {
        {"1.10 after 1.9", {entry("1.9"), entry("1.10")}, "1.10", ""},
        {"1.10 after 1.9, either order", {entry("1.10"), entry("1.9")}, "1.10", ""},
        {"10.0 after 9.9", {entry("9.9"), entry("10.0")}, "10.0", ""},
        {"1.0.1 after 1.0", {entry("1.0.1"), entry("1.0")}, "1.0.1", ""},
        {"the greater build of one version", {entry("1.2", "9"), entry("1.2", "10", "second")}, "1.2", "second"},
        {"equal builds: the first stays",
         {entry("1.2", "10", "first"), entry("1.2", "10", "second")},
         "1.2", "first"},
        {"texts that order the same never replace each other, builds aside",
         {entry("1.1", "1", "first"), entry("1.01", "99", "second")},
         "1.1", "first"},
        {"a newer entry for a newer companion is skipped",
         {entry("1.5"), needing(entry("9.0"), "2.0.1", "1.0")}, "1.5", ""},
        {"a newer entry for a newer system is skipped",
         {entry("1.5"), needing(entry("9.0"), "1.0", "26.2")}, "1.5", ""},
        {"minimums equal to the companion's pass",
         {entry("1.5"), needing(entry("2.5"), "2.0", "26.1.0")}, "2.5", ""},
    };
    // One installer serves every row; publish() swaps the manifest before each read.
    auto installer = service("1.0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        publish(c.entries);
        const auto latest = run(installer.latestVersion());
        ASSERT_TRUE(latest);
        EXPECT_EQ(latest->version, c.version);
        EXPECT_EQ(latest->notes, c.notes);
    }
}

TEST_F(ManifestTests, EntriesKeepWhatIsPublishedAndIgnoreOtherKeys) {
    auto published = entry("1.3", "45", "Faster.");
    published.url = "https://example.com/a/S.zip";
    published.sha256 = "AB12";
    auto json = published.json();
    json["channel"] = "beta";
    // A null size reads as absent, the unknown channel key is dropped, and the digest keeps its
    // published case.
    json["size"] = nullptr;
    server_.answer("/versions.json", CannedHTTPServer::response(200, "[" + json.dump() + "]"));
    auto installer = service();
    const auto latest = run(installer.latestVersion());
    ASSERT_TRUE(latest);
    // Values entry() leaves alone come from EntryJSON's defaults, so both minimums are 1.0.
    const MCPServerVersion expected{"1.3", "45", "2026-01-01", "1.0", "1.0",
                                    *platform::URL::parse("https://example.com/a/S.zip"), std::nullopt, "AB12",
                                    "Faster."};
    EXPECT_EQ(*latest, expected);
}

// The probe alone decides installed or not. The manifest only chooses between installed and
// outdated, and a failing manifest still reports the probed version as installed.
TEST_F(ManifestTests, StatusComparesTheInstalledVersionWithTheNewest) {
    const struct {
        const char* name;
        std::optional<std::string> installed;
        std::optional<std::string> newest;  // absent: the manifest fails
        Status expected;
    } cases[] = {
        {"installed newer than the newest", "2.0", "1.9", Status::installed("2.0")},
        {"installed the newest", "1.10", "1.10", Status::installed("1.10")},
        {"installed older, numerically", "1.2", "1.10", Status::outdated("1.2", "1.10")},
        {"an empty installed version is older than any", "", "1.0", Status::outdated("", "1.0")},
        {"installed, manifest failing", "1.2", std::nullopt, Status::installed("1.2")},
        {"nothing installed", std::nullopt, "1.10", Status::notInstalled()},
        {"nothing installed, manifest failing", std::nullopt, std::nullopt, Status::notInstalled()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.newest) {
            publish({entry(*c.newest)});
        } else {
            // A 500 answer makes the manifest fail.
            server_.answer("/versions.json", CannedHTTPServer::response(500, ""));
        }
        // Taken before the installer runs, so it can be compared with the count the probe
        // recorded.
        const auto before = server_.requestedPaths().size();
        auto installer = service(c.installed);
        const auto status = run(installer.status());
        EXPECT_EQ(status, c.expected);
        EXPECT_EQ(status.isInstalled(), c.installed.has_value());
        // The probe first, then the manifest, also when nothing is installed.
        EXPECT_EQ(probedAfterRequests_.back(), before);
        // Each status() call makes exactly one manifest request, even when nothing is installed.
        EXPECT_EQ(server_.requestedPaths().size(), before + 1);
    }
}

}  // namespace
}  // namespace orvanta::testing
