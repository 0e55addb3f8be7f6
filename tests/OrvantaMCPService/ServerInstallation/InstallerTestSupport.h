/*
 * Gathers what each installer test needs. EntryJSON and its helpers produce the manifest text, and
 * publish() serves it at /versions.json. service() builds a LiveMCPServerInstallationService aimed
 * at the canned server with a scripted probe, and run() drives a coroutine on context_ until it
 * finishes. The PrintTo overloads let gtest print errors and statuses readably when an assertion
 * fails.
 */
#pragma once
// The installer tests' fixture: the test's own event loop with a canned
// HTTP server on it, a private temporary directory, and manifest entries
// written as JSON.

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "OrvantaMCPService/ServerInstallation/LiveMCPServerInstallationService.h"
#include "platform/urlsession/URLSession.h"
#include "tests/support/CannedHTTPServer.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

namespace orvanta {

// gtest finds these by argument-dependent lookup, so they sit in namespace orvanta beside the
// types they print.
inline void PrintTo(const MCPServerInstallationError& error, std::ostream* out) { *out << error.message(); }
inline void PrintTo(const MCPServerInstallationStatus& status, std::ostream* out) {
    // Any alternative other than Installed and Outdated prints as notInstalled.
    if (const auto* installed = std::get_if<MCPServerInstallationStatus::Installed>(&status.value)) {
        *out << "installed(" << installed->version << ")";
    } else if (const auto* outdated = std::get_if<MCPServerInstallationStatus::Outdated>(&status.value)) {
        *out << "outdated(" << outdated->installedVersion << ", " << outdated->latestVersion << ")";
    } else {
        *out << "notInstalled";
    }
}

namespace testing {

// One manifest entry as published; null members are left out.
struct EntryJSON {
    std::string version = "1.0";
    std::string build = "1";
    std::string minimumAppVersion = "1.0";
    std::string minimumSystemVersion = "1.0";
    // The canned server does not serve this default, so tests that download replace it.
    std::string url = "https://downloads.example.com/OrvantaMCPServer-1.0.zip";
    // Unset by default, so an entry carries no size or sha256 key unless a test sets one.
    std::optional<std::int64_t> size;
    std::optional<std::string> sha256;
    std::string notes = "";

    // releaseDate is fixed rather than a member, so every entry shares it.
    [[nodiscard]] nlohmann::json json() const {
        nlohmann::json entry{
            {"version", version},
            {"build", build},
            {"releaseDate", "2026-01-01"},
            {"minimumSystemVersion", minimumSystemVersion},
            {"minimumAppVersion", minimumAppVersion},
            {"url", url},
            {"notes", notes},
        };
        if (size) {
            entry["size"] = *size;
        }
        if (sha256) {
            entry["sha256"] = *sha256;
        }
        return entry;
    }
};

[[nodiscard]] inline EntryJSON entry(std::string version, std::string build = "1", std::string notes = "") {
    EntryJSON made;
    made.version = std::move(version);
    made.build = std::move(build);
    made.notes = std::move(notes);
    return made;
}

// Takes the entry by value so it can wrap entry() directly, as in needing(entry("3.0"), "2.1",
// "1.0").
[[nodiscard]] inline EntryJSON needing(EntryJSON made, std::string minimumAppVersion, std::string minimumSystemVersion) {
    made.minimumAppVersion = std::move(minimumAppVersion);
    made.minimumSystemVersion = std::move(minimumSystemVersion);
    return made;
}

// An empty vector gives an empty JSON array.
[[nodiscard]] inline std::string manifest(const std::vector<EntryJSON>& entries) {
    auto array = nlohmann::json::array();
    for (const auto& entry : entries) {
        array.push_back(entry.json());
    }
    return array.dump();
}

using testing_support::CannedHTTPServer;
using testing_support::runUntilDone;

// Downloads go to $TMPDIR, here a private folder of the test's own.
class InstallerTest : public ::testing::Test {
protected:
    // The companion at 2.0 on system 26.1.0, reading the manifest from the
    // canned server, with `installed` as what the probe answers. The probe
    // notes how many requests the server had seen when it was asked.
    [[nodiscard]] LiveMCPServerInstallationService service(std::optional<std::string> installed = std::nullopt,
                                                           const std::string& basePath = "/",
                                                           platform::URLTransport transport = platform::URLSession().transport()) {
        // Records how many requests the server had seen when the probe ran, so tests can check the
        // probe comes before the manifest request.
        auto probe = [this, installed]() -> asio::awaitable<std::optional<std::string>> {
            probedAfterRequests_.push_back(server_.requestedPaths().size());
            co_return installed;
        };
        return LiveMCPServerInstallationService(*platform::URL::parse(server_.url(basePath)),
                                                AppVersion{"2.0", "26.1.0"}, std::move(transport), probe);
    }

    void publish(const std::vector<EntryJSON>& entries) {
        // Replaces any earlier answer at /versions.json, so each call changes what the next
        // manifest read sees.
        server_.answer("/versions.json", CannedHTTPServer::response(200, manifest(entries)));
    }

    template <class T>
    T run(asio::awaitable<T> awaitable) {
        return runUntilDone(context_, std::move(awaitable));
    }

    // Order matters: folder_ must exist before temporary_ refers to its path and tmpdir_ uses it.
    // Destruction runs in reverse, so TMPDIR is restored before the folder goes.
    testing_support::TemporaryFolder folder_{"installer"};
    const std::filesystem::path& temporary_ = folder_.path();
    testing_support::ScopedEnvironment tmpdir_{"TMPDIR", temporary_.string()};
    asio::io_context context_;
    // Built on context_, which is declared just before it.
    CannedHTTPServer server_{context_};
    std::vector<std::size_t> probedAfterRequests_;
};

}  // namespace testing
}  // namespace orvanta
