/*
 * Tests the installer's plain values without a server. It checks that the SHA-256 helper returns
 * lower-case hex and what sentence each error kind puts before its detail. It also checks which
 * statuses count as installed, how a manifest entry is encoded with and without its optional keys,
 * and that the stub service returns the values it was built with.
 */
#include <gtest/gtest.h>

#include <string>

#include "InstallerTestSupport.h"
#include "OrvantaMCPService/JSON/CompanionJSON.h"
#include "OrvantaMCPService/ServerInstallation/SHA256.h"
#include "OrvantaMCPService/ServerInstallation/StubMCPServerInstallationService.h"

namespace orvanta::testing {
namespace {

using Error = MCPServerInstallationError;
using Status = MCPServerInstallationStatus;

// Each fixed input must give this exact digest as 64 lower-case hex characters.
TEST(InstallerValuesTests, SHA256IsLowerCaseHex) {
    EXPECT_EQ(sha256HexText(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256HexText("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256HexText("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(InstallerValuesTests, ErrorSentences) {
    EXPECT_EQ(Error::manifest("malformed manifest").message(), "Couldn't check for the MCP server: malformed manifest");
    EXPECT_EQ(Error::download("couldn't write the download: No space left on device").message(),
              "Download failed: couldn't write the download: No space left on device");
    EXPECT_EQ(Error::integrity("expected 3 bytes but got 2").message(),
              "The download didn't match its published checksum: expected 3 bytes but got 2");
    // Errors compare by kind as well as by detail.
    EXPECT_NE(Error::manifest("x"), Error::download("x"));
}

TEST(InstallerValuesTests, StatusCases) {
    EXPECT_TRUE(Status::installed("1.0").isInstalled());
    // An outdated server still counts as installed.
    EXPECT_TRUE(Status::outdated("1.0", "1.1").isInstalled());
    EXPECT_FALSE(Status::notInstalled().isInstalled());
    EXPECT_NE(Status::installed("1.0"), Status::installed("1.1"));
    EXPECT_NE(Status::outdated("1.0", "1.1"), Status::outdated("1.0", "1.2"));
}

TEST(InstallerValuesTests, AnEntryIsWrittenWithoutItsAbsentKeys) {
    // Fields in order: version, build, releaseDate, minimumSystemVersion, minimumAppVersion, url,
    // size, sha256, notes.
    MCPServerVersion entry{"1.2", "45", "2026-01-01", "26.0", "2.0",
                           *platform::URL::parse("https://example.com/a/S.zip"), std::nullopt, std::nullopt, ""};
    const auto json = encodeJSON(entry);
    ASSERT_TRUE(json);
    // Absent size and sha256 are left out rather than written as null, and keys follow the member
    // order.
    EXPECT_EQ(json->dump(), R"({"version":"1.2","build":"45","releaseDate":"2026-01-01","minimumSystemVersion":"26.0",)"
                            R"("minimumAppVersion":"2.0","url":"https://example.com/a/S.zip","notes":""})");
    entry.size = 12;
    entry.sha256 = "ab";
    // With both optionals set, encoding and then decoding gives back an equal entry.
    const auto text = encodeMessage(entry);
    ASSERT_TRUE(text);
    EXPECT_EQ(decodeMessage<MCPServerVersion>(*text), entry);
}

TEST(InstallerValuesTests, TheStubAnswersWithItsFields) {
    const MCPServerVersion latest{"1.2", "45", "", "", "", *platform::URL::parse("https://example.com/S.zip"),
                                  std::nullopt, std::nullopt, ""};
    const DownloadedMCPServer stored{"/tmp/mcp-server-download-X/S.zip", "1.2", "S.zip"};
    // With no error given, downloadLatest() returns the stored download.
    const StubMCPServerInstallationService succeeding(Status::outdated("1.0", "1.2"), latest, std::nullopt, stored);
    asio::io_context context;
    EXPECT_EQ(runUntilDone(context, succeeding.status()), Status::outdated("1.0", "1.2"));
    EXPECT_EQ(runUntilDone(context, succeeding.latestVersion()), latest);
    EXPECT_EQ(runUntilDone(context, succeeding.downloadLatest()), stored);

    // When an error is given, downloadLatest() returns it instead of the stored download.
    const StubMCPServerInstallationService failing(Status::notInstalled(), std::nullopt,
                                                   Error::integrity("expected 3 bytes but got 2"), stored);
    EXPECT_EQ(runUntilDone(context, failing.status()), Status::notInstalled());
    EXPECT_EQ(runUntilDone(context, failing.latestVersion()), std::nullopt);
    const auto download = runUntilDone(context, failing.downloadLatest());
    ASSERT_FALSE(download);
    EXPECT_EQ(download.error(), Error::integrity("expected 3 bytes but got 2"));
}

}  // namespace
}  // namespace orvanta::testing
