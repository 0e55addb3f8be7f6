/*
 * Exercises downloadLatest() end to end against the canned HTTP server. It covers where a verified
 * archive is stored and with what permissions, and the order and wording of the size and SHA-256
 * checks. It also covers how host, transport and timeout failures are classed, and how a name
 * taken from the manifest URL is cut down to one file name. Each test publishes a manifest through
 * the InstallerTest fixture, which points $TMPDIR at a private folder. Counting that folder's
 * entries therefore shows whether a download left anything behind. downloadFileName and
 * storeDownload are also called directly as static functions.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "InstallerTestSupport.h"
#include "OrvantaMCPService/ServerInstallation/SHA256.h"
#include "OrvantaMCPService/Records/ServiceConstants.h"
#include "platform/Log.h"

namespace orvanta::testing {
namespace {

namespace fs = std::filesystem;
using Error = MCPServerInstallationError;
using ::testing::ElementsAre;

// Bytes served as the archive. Their length and digest become size_ and digest_ below, so every
// size and checksum case in these tests is derived from this one string.
const std::string archive = "PK\x03\x04 not really a zip, but bytes all the same";

// Reads the whole file in binary mode, so the stored bytes compare exactly with archive, newlines
// included.
std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists only the folder's immediate entries, in an unspecified order, so tests compare the list
// directly only when one entry is expected, and otherwise compare counts.
std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(folder)) {
        found.push_back(item.path());
    }
    return found;
}

// size_ and digest_ are the correct published values for archive; tests shift them to drive each
// integrity check.
class DownloadTests : public InstallerTest {
protected:
    // Publishes version 1.2 whose archive the server holds at `path`.
    EntryJSON publishArchive(const std::string& path, std::optional<std::int64_t> size,
                             std::optional<std::string> sha256, const std::string& body = archive) {
        // entry() leaves size and sha256 unset; the url is then aimed at the canned server so the
        // archive request reaches `path` there.
        auto published = entry("1.2", "45");
        published.url = server_.url(path);
        published.size = size;
        published.sha256 = std::move(sha256);
        publish({published});
        // Serving the body under the same path the url names ties manifest to archive; passing a
        // body other than archive makes size_ and digest_ stop matching what arrives.
        server_.answer(path, CannedHTTPServer::response(200, body));
        return published;
    }
    // Builds a new service whose probe reports 1.0 installed and runs the download to completion
    // on the fixture's loop. Two calls share only the server and $TMPDIR.
    Expected<DownloadedMCPServer, Error> download() {
        auto installer = service("1.0");
        return run(installer.downloadLatest());
    }
    // A signed 64-bit value to match the manifest's size field, so cases like size_ + 1 and -1 can
    // be published.
    const std::int64_t size_ = static_cast<std::int64_t>(archive.size());
    const std::string digest_ = sha256HexText(archive);
};

// The suggested name is the URL's last segment, and the folder is a fresh direct child of $TMPDIR
// holding only that file.
TEST_F(DownloadTests, AVerifiedArchiveIsStoredInAPrivateFolderOfItsOwn) {
    const platform::LogCapture log;
    const auto published = publishArchive("/releases/OrvantaMCPServer-1.2+45.zip", size_, digest_);
    const auto downloaded = download();
    ASSERT_TRUE(downloaded) << downloaded.error().message();

    EXPECT_EQ(downloaded->version, "1.2");
    EXPECT_EQ(downloaded->suggestedFilename, "OrvantaMCPServer-1.2+45.zip");
    EXPECT_EQ(downloaded->localURL.filename(), "OrvantaMCPServer-1.2+45.zip");
    EXPECT_EQ(contentsOf(downloaded->localURL), archive);

    const fs::path folder = downloaded->localURL.parent_path();
    EXPECT_EQ(folder.parent_path(), temporary_);
    const std::string name = folder.filename().string();
    EXPECT_TRUE(name.starts_with("mcp-server-download-")) << name;
    // The suffix after the prefix has a fixed length of 36 characters, so merely starting with the
    // prefix is not enough to pass.
    EXPECT_EQ(name.size(), std::string("mcp-server-download-").size() + 36) << name;
    EXPECT_THAT(entriesOf(folder), ElementsAre(downloaded->localURL));  // nothing left aside

    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // Masking with 07777 keeps the setuid, setgid and sticky bits, so those must be clear too,
    // leaving the owner alone able to read, write and enter.
    EXPECT_EQ(info.st_mode & 07777, 0700U);
    // Stored, never made runnable.
    ASSERT_EQ(::stat(downloaded->localURL.c_str(), &info), 0);
    // No execute bit for owner, group or others.
    EXPECT_EQ(info.st_mode & 0111, 0U);

    const std::vector<platform::LogRecord> expected{
        {platform::LogLevel::info, ServiceConstants::appBundleIdentifier, "MCPServerInstallation",
         "Downloading MCP server 1.2 from " + published.url},
    };
    // A successful download logs exactly one record; passing checks add none.
    EXPECT_EQ(log.records(), expected);
}

// Each row publishes one size/digest pair. A failing row must return an integrity error, and its
// detail must also be logged as the second record, after the info line announcing the download.
TEST_F(DownloadTests, IntegrityChecksRunInOrderAndEachIsLogged) {
    std::string upper = digest_;
    // Upper-casing the hex digest shows the comparison ignores case; the unsigned char parameter
    // keeps toupper away from negative values.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // Replacing the first six characters keeps the length of a real digest while no longer
    // matching this archive's.
    const std::string wrongDigest = "ABCDEF" + digest_.substr(6);
    const struct {
        const char* name;
        std::optional<std::int64_t> size;
        std::optional<std::string> sha256;
        std::optional<std::string> detail;  // absent: passes
    } cases[] = {
        {"no size, though a digest", std::nullopt, digest_, "the manifest didn't publish a size for 1.2"},
        // A wrong digest as well: the size decides first, the body is never hashed.
        {"one byte short", size_ + 1, wrongDigest,
         "expected " + std::to_string(size_ + 1) + " bytes but got " + std::to_string(size_)},
        {"one byte long, no digest", size_ - 1, std::nullopt,
         "expected " + std::to_string(size_ - 1) + " bytes but got " + std::to_string(size_)},
        {"a negative size", -1, digest_, "expected -1 bytes but got " + std::to_string(size_)},
        {"no digest", size_, std::nullopt, "the manifest didn't publish a checksum for 1.2"},
        {"a digest that does not match, quoted as published", size_, wrongDigest,
         "expected SHA-256 " + wrongDigest + " but got " + digest_},
        {"an upper-case digest that matches", size_, upper, std::nullopt},
    };
    // Each row gets its own LogCapture, so record 0 is that row's info line and record 1 its
    // error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::LogCapture log;
        // Republishing replaces both the manifest and the archive answer left by the previous row.
        publishArchive("/OrvantaMCPServer.zip", c.size, c.sha256);
        const auto downloaded = download();
        if (!c.detail) {
            EXPECT_TRUE(downloaded);
            continue;
        }
        ASSERT_FALSE(downloaded);
        EXPECT_EQ(downloaded.error(), Error::integrity(*c.detail));
        const auto records = log.records();
        ASSERT_EQ(records.size(), 2U);
        EXPECT_EQ(records[1].level, platform::LogLevel::error);
        EXPECT_EQ(records[1].message, "MCP server download failed its integrity check: " + *c.detail);
    }
    // message() puts a fixed sentence before the detail; the logged line uses a different prefix
    // with the same detail.
    EXPECT_EQ(Error::integrity("the manifest didn't publish a size for 1.2").message(),
              "The download didn't match its published checksum: the manifest didn't publish a size for 1.2");
    // Only the one that passed left a folder behind.
    EXPECT_EQ(entriesOf(temporary_).size(), 1U);
}

// A non-success answer from the archive host and a refusal by the transport are both
// Kind::download, not manifest, because the manifest itself was read; neither leaves a folder.
TEST_F(DownloadTests, TheArchiveHostsFailuresAreDownloadFailures) {
    auto published = entry("1.2");
    published.url = server_.url("/missing.zip");
    publish({published});
    auto downloaded = download();
    ASSERT_FALSE(downloaded);
    EXPECT_EQ(downloaded.error(), Error::download("unexpected response (404)"));
    EXPECT_EQ(downloaded.error().message(), "Download failed: unexpected response (404)");

    published.url = "http://example.com/OrvantaMCPServer.zip";  // refused by the transport
    publish({published});
    downloaded = download();
    ASSERT_FALSE(downloaded);
    EXPECT_EQ(downloaded.error().kind, Error::Kind::download);
    // Only a fragment is matched, since the rest of the wording comes from the transport.
    EXPECT_THAT(downloaded.error().detail, ::testing::HasSubstr("loopback"));
    EXPECT_TRUE(entriesOf(temporary_).empty());
}

// Both stages obey the transport's timeout. An unanswered manifest request is a manifest error; an
// archive that sends headers and a few bytes, then stalls, is a download error.
TEST_F(DownloadTests, ASilenceAsLongAsTheTimeOutFailsTheManifestOrTheArchive) {
    // The installer's 60 s, shortened in the transport alone.
    auto shortened = [inner = platform::URLSession().transport()](platform::URLRequest request) {
        // Set on every request that passes through, the manifest and the archive alike.
        request.timeout = std::chrono::milliseconds(1000);
        return inner(std::move(request));
    };
    // The manifest request gets no answer, so only the timeout can end it.
    server_.holdOpen("/versions.json");
    auto stalledManifest = run(service("1.0", "/", shortened).downloadLatest());
    ASSERT_FALSE(stalledManifest);
    EXPECT_EQ(stalledManifest.error(), Error::manifest("The request timed out."));

    auto published = publishArchive("/slow.zip", size_, digest_);
    // The headers promise size_ bytes but only the first four bytes of archive are given to
    // trickle, so the body cannot complete and the read has to time out.
    server_.trickle("/slow.zip", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size_) + "\r\n\r\n",
                    archive.substr(0, 4), std::chrono::milliseconds(100), true);
    auto stalledArchive = run(service("1.0", "/", shortened).downloadLatest());
    ASSERT_FALSE(stalledArchive);
    EXPECT_EQ(stalledArchive.error(), Error::download("The request timed out."));
    EXPECT_TRUE(entriesOf(temporary_).empty());
}

TEST_F(DownloadTests, ABareHostGivesTheDefaultFileName) {
    auto published = entry("1.2");
    published.url = "http://127.0.0.1:" + std::to_string(server_.port());
    published.size = size_;
    published.sha256 = digest_;
    publish({published});
    server_.answer("/", CannedHTTPServer::response(200, archive));
    const auto downloaded = download();
    ASSERT_TRUE(downloaded) << downloaded.error().message();
    EXPECT_EQ(downloaded->suggestedFilename, "OrvantaMCPServer.zip");
    EXPECT_EQ(downloaded->localURL.filename(), "OrvantaMCPServer.zip");
}

// Each download gets a new folder even for the same version, so an earlier file is not
// overwritten.
TEST_F(DownloadTests, TwoDownloadsOfOneVersionKeepTwoFolders) {
    publishArchive("/OrvantaMCPServer-1.2.zip", size_, digest_);
    const auto first = download();
    const auto second = download();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first->localURL.parent_path(), second->localURL.parent_path());
    EXPECT_EQ(contentsOf(first->localURL), archive);
    EXPECT_EQ(contentsOf(second->localURL), archive);
    EXPECT_EQ(entriesOf(temporary_).size(), 2U);
}

// A plain last segment is kept, and a trailing slash still yields the segment before it. A segment
// that decodes to a dot entry, holds a slash or backslash, starts with a dot, or contains a
// control character, space or non-ASCII byte falls back to the default name.
TEST_F(DownloadTests, NamesFromTheManifestNeverLeaveTheFolder) {
    const struct {
        const char* path;
        const char* fileName;
    } cases[] = {
        {"/a/OrvantaMCPServer-1.2_beta+45.zip", "OrvantaMCPServer-1.2_beta+45.zip"},
        {"/a/releases/", "releases"},
        {"/a/%2E%2E", "OrvantaMCPServer.zip"},
        {"/a/..", "OrvantaMCPServer.zip"},
        {"/a/..%2F..%2Fescaped.zip", "OrvantaMCPServer.zip"},
        {"/a/x%2Fy.zip", "OrvantaMCPServer.zip"},
        {"/a/.hidden.zip", "OrvantaMCPServer.zip"},
        {"/a/new%0Aline.zip", "OrvantaMCPServer.zip"},
        {"/a/nul%00.zip", "OrvantaMCPServer.zip"},
        {"/a/with%20space.zip", "OrvantaMCPServer.zip"},
        {"/a/caf%C3%A9.zip", "OrvantaMCPServer.zip"},
        {"/a/back%5Cslash.zip", "OrvantaMCPServer.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Only the path varies; the host plays no part in the name.
        const auto url = platform::URL::parse("https://example.com" + std::string(c.path));
        ASSERT_TRUE(url);
        EXPECT_EQ(LiveMCPServerInstallationService::downloadFileName(*url), c.fileName);
    }

    // End to end, the escaping one lands inside its folder under the default name.
    publishArchive("/a/..%2F..%2Fescaped.zip", size_, digest_);
    const auto downloaded = download();
    ASSERT_TRUE(downloaded) << downloaded.error().message();
    EXPECT_EQ(downloaded->suggestedFilename, "OrvantaMCPServer.zip");
    ASSERT_EQ(entriesOf(temporary_).size(), 1U);
    // The file lies directly in the one new folder, so the encoded ../ did not climb out of it.
    EXPECT_THAT(entriesOf(entriesOf(temporary_).front()), ElementsAre(downloaded->localURL));
}

// Pointing TMPDIR at an ordinary file makes folder creation fail, and the system's error text is
// appended to the detail.
TEST_F(DownloadTests, AFolderThatCannotBeMadeIsADownloadFailure) {
    publishArchive("/OrvantaMCPServer.zip", size_, digest_);
    const fs::path notAFolder = temporary_ / "file";
    std::ofstream(notAFolder) << "x";
    const testing_support::ScopedEnvironment tmpdir("TMPDIR", notAFolder.string());
    const auto downloaded = download();
    ASSERT_FALSE(downloaded);
    EXPECT_EQ(downloaded.error(), Error::download("couldn't write the download: Not a directory"));
}

// storeDownload rejects an empty name, a dot entry or any name with a separator before creating a
// folder, as the empty $TMPDIR afterwards shows.
TEST_F(DownloadTests, StoringTakesOnlyOneFileName) {
    for (const char* name : {"", ".", "..", "../x.zip", "a/b.zip"}) {
        SCOPED_TRACE(name);
        const auto stored = LiveMCPServerInstallationService::storeDownload("bytes", name);
        ASSERT_FALSE(stored);
        EXPECT_EQ(stored.error(), Error::download("couldn't write the download: Invalid argument"));
    }
    EXPECT_TRUE(entriesOf(temporary_).empty());
}

}  // namespace
}  // namespace orvanta::testing
