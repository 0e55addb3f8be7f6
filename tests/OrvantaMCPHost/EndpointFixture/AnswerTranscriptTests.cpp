// Every answer of the endpoint, byte for byte: a session's requests, each
// tool with good and bad arguments, every refusal of the routing and the
// transport, and the codec's own refusals, sent to the fixture process and
// written down as they arrive (session ids aside). The transcript must stay
// as it is in tests/fixtures/endpoint-answers.txt whatever is reshaped
// between the socket and the tools. ORVANTA_WRITE_ANSWERS=1 writes it anew.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "RawHTTPClient.h"
#include "bench/ServerProcess.h"
#include "tests/support/TemporaryFolder.h"

namespace orvanta {
namespace {

using nlohmann::json;
using testing::Headers;
using testing::RawHTTPClient;
using testing::requestText;

// ORVANTA_FIXTURES_DIR is a string literal, so the adjacent literals join into one path at compile
// time.
const std::filesystem::path transcriptFile = ORVANTA_FIXTURES_DIR "/endpoint-answers.txt";

// nlohmann::json keeps object keys sorted by default, so dump writes "id", "jsonrpc", "method",
// "params" in that order every run, which a byte-for-byte transcript depends on.
std::string body(int id, const std::string& method, json params = json::object()) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}}.dump();
}

std::string initialize(int id, const std::string& version) {
    return body(id, "initialize",
                {{"protocolVersion", version},
                 {"capabilities", json::object()},
                 {"clientInfo", {{"name", "transcript"}, {"version", "1"}}}});
}

std::string toolCall(int id, const std::string& name, json arguments) {
    return body(id, "tools/call", {{"name", name}, {"arguments", std::move(arguments)}});
}

// Accumulates the whole transcript in text_: per exchange a "== label" line, the normalised status
// line and header lines, a blank line, the body and a closing newline.
class Transcript {
public:
    explicit Transcript(int port) : port_(port) {}

    Headers headers(const std::optional<std::string>& session = std::nullopt) const {
        return testing::mcpHeaders(port_, session);
    }

    // Sends `request` on a new connection and writes down the answer; with
    // `firstChunkOnly` an event stream that stays open is read up to its
    // first event and kept open in `open`.
    std::string exchange(const std::string& label, const std::string& request, bool firstChunkOnly = false) {
        // A fresh connection per exchange; it is closed when this method returns unless it is
        // moved into open_.
        auto client = std::make_unique<RawHTTPClient>(port_);
        client->send(request);
        text_ += "== " + label + "\n";
        const auto statusLine = client->readLine();
        text_ += normalized(statusLine) + "\n";
        testing::ResponseHead head;
        // The status line looks like "HTTP/1.1 200 OK": characters 9 to 11 are "200", so stoi
        // gives 200.
        head.status = std::stoi(statusLine.substr(9, 3));
        for (std::string line = client->readLine(); !line.empty(); line = client->readLine()) {
            text_ += normalized(line) + "\n";
            const auto colon = line.find(':');
            // The value starts two characters past the first colon, which takes exactly one space
            // after the colon.
            head.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        }
        text_ += "\n";
        // The session id comes from the raw header, not from normalised text, so the returned id
        // is the real one that later requests can send.
        const auto session = head.header("MCP-Session-Id");
        if (head.header("transfer-encoding") == "chunked") {
            while (const auto chunk = client->readChunk()) {
                text_ += "[chunk] " + normalized(*chunk);
                if (firstChunkOnly) {
                    // Moving the client into open_ keeps the event stream open for the rest of the
                    // test, so the next GET stream meets a stream that is already open.
                    open_.push_back(std::move(client));
                    break;
                }
            }
        } else {
            text_ += normalized(client->readBody(head));
        }
        text_ += "\n";
        // An empty string when the answer carries no MCP-Session-Id header.
        return session.value_or("");
    }

    [[nodiscard]] const std::string& text() const { return text_; }

private:
    // Session ids are fresh UUIDs: named by their order of appearance.
    std::string normalized(const std::string& text) {
        // Only uppercase hex digits match, so lowercase ids would pass through unchanged.
        static const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
        std::string out;
        auto rest = text.cbegin();
        for (std::sregex_iterator match(text.begin(), text.end(), uuid), end; match != end; ++match) {
            out.append(rest, text.cbegin() + match->position());
            // The name is built before try_emplace inserts, so the first id becomes "<session 1>";
            // a repeated id keeps its first name, and the next new id becomes "<session 2>".
            auto [entry, added] = sessions_.try_emplace(match->str(), "<session " + std::to_string(sessions_.size() + 1) + ">");
            out += entry->second;
            rest = text.cbegin() + match->position() + match->length();
        }
        out.append(rest, text.cend());
        // The server was started with --port 0, so its port varies from run to run; the search
        // resumes where "<port>" was written, and "<port>" holds no digits to match again.
        std::string port = std::to_string(port_);
        for (auto at = out.find(port); at != std::string::npos; at = out.find(port, at)) {
            out.replace(at, port.size(), "<port>");
        }
        return out;
    }

    int port_;
    std::string text_;
    std::map<std::string, std::string> sessions_;
    std::vector<std::unique_ptr<RawHTTPClient>> open_;
};

int portOf(const std::string& url) {
    const auto colon = url.rfind(':');
    return std::stoi(url.substr(colon + 1, url.find('/', colon) - colon - 1));
}

// Inserts the extra header line directly after the request line, that is after the first CRLF,
// ahead of the headers requestText wrote.
std::string withHeader(std::string request, const std::string& line) {
    return request.insert(request.find("\r\n") + 2, line + "\r\n");
}

TEST(EndpointAnswers, StayByteForByteAsWrittenDown) {
    testing_support::TemporaryFolder folder;
    // Setting ORVANTA_TRANSCRIPT_FIXTURE runs another build's fixture binary against the same
    // stored transcript.
    const char* fixture = std::getenv("ORVANTA_TRANSCRIPT_FIXTURE");  // another build's, to compare
    bench::ServerProcess server({fixture != nullptr ? fixture : ORVANTA_ENDPOINT_FIXTURE, "--port", "0", "--data",
                                 ORVANTA_FIXTURES_DIR "/sample.json"},
                                folder.path() / "endpoint.log");
    const int port = portOf(server.url());
    Transcript t(port);
    const auto post = [&](const std::string& text, const std::optional<std::string>& session = std::nullopt) {
        return requestText("POST", "/mcp", t.headers(session), text);
    };

    // Every later request in this session sends the id returned here.
    const auto session = t.exchange("initialize 2025-06-18", post(initialize(1, "2025-06-18")));
    t.exchange("initialized notification", post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})", session));
    t.exchange("tools/list", post(body(2, "tools/list"), session));
    t.exchange("ping", post(body(3, "ping"), session));
    t.exchange("resources/list", post(body(4, "resources/list"), session));
    // Each tool is called with good arguments, arguments of the wrong type or range, and unknown
    // ids, plus a tool name that does not exist.
    const std::vector<std::pair<std::string, json>> calls = {
        {"connection_status", json::object()},
        {"connection_status", {{"verify", true}}},
        {"connection_status", {{"verify", "true"}}},
        {"list_apps", json::object()},
        {"list_apps", {{"limit", 1}, {"nameContains", " sample "}}},
        {"list_apps", {{"limit", 0}}},
        {"list_apps", {{"limit", 2.5}}},
        {"list_workflows", json::object()},
        {"list_workflows", {{"appID", "A1"}}},
        {"list_workflows", {{"appID", 5}}},
        {"list_runs", json::object()},
        {"list_runs", {{"appID", "A1"}, {"workflowID", "W1"}}},
        {"list_runs", {{"dateRange", "lastMonth"}, {"limit", 1}}},
        {"list_runs", {{"dateRange", "someday"}}},
        {"list_runs", {{"appID", "A9"}}},
        {"run_details", {{"appID", "A1"}, {"workflowID", "W1"}, {"runID", "R100"}}},
        {"run_details", {{"appID", "A1"}, {"workflowID", "W1"}, {"runID", "R999"}}},
        {"run_details", {{"appID", "A1"}}},
        {"no_such_tool", json::object()},
    };
    // Ids start at 10 and every later request takes the next one with id++, so adding or removing
    // a call shifts every later id and the whole transcript below it.
    int id = 10;
    for (const auto& [name, arguments] : calls) {
        t.exchange("tools/call " + name + " " + arguments.dump(), post(toolCall(id, name, arguments), session));
        ++id;
    }
    t.exchange("tools/call without a name", post(body(id++, "tools/call", json::object()), session));
    t.exchange("tools/call with array arguments",
               post(body(id++, "tools/call", {{"name", "list_apps"}, {"arguments", json::array()}}), session));
    t.exchange("request id as text", post(json{{"jsonrpc", "2.0"}, {"id", "text-id"}, {"method", "ping"}}.dump(), session));

    // Refusals of the routing and of the transport.
    t.exchange("another path", requestText("POST", "/other", t.headers(session), body(id++, "ping")));
    t.exchange("no session header", post(body(id++, "tools/list")));
    t.exchange("unknown session", post(body(id++, "tools/list"), "00000000-0000-0000-0000-000000000000"));
    t.exchange("PUT", requestText("PUT", "/mcp", t.headers(session), body(id++, "ping")));
    t.exchange("empty body", requestText("POST", "/mcp", t.headers(session), ""));
    t.exchange("not JSON-RPC", post("[1]", session));
    t.exchange("a batch", post("[" + body(id++, "ping") + "]", session));
    t.exchange("accepts JSON only",
               requestText("POST", "/mcp",
                           {{"Host", "127.0.0.1:" + std::to_string(port)}, {"Accept", "application/json"},
                            {"Content-Type", "application/json"}, {"MCP-Session-Id", session}},
                           body(id++, "ping")));
    t.exchange("text content",
               requestText("POST", "/mcp",
                           {{"Host", "127.0.0.1:" + std::to_string(port)},
                            {"Accept", "application/json, text/event-stream"}, {"Content-Type", "text/plain"},
                            {"MCP-Session-Id", session}},
                           body(id++, "ping")));
    t.exchange("unsupported protocol version",
               withHeader(post(body(id++, "tools/list"), session), "MCP-Protocol-Version: 1999-01-01"));
    t.exchange("foreign host", requestText("POST", "/mcp",
                                           {{"Host", "evil.example:" + std::to_string(port)},
                                            {"Accept", "application/json, text/event-stream"},
                                            {"Content-Type", "application/json"},
                                            {"MCP-Session-Id", session}},
                                           body(id++, "ping")));
    t.exchange("foreign origin", withHeader(post(body(id++, "ping"), session), "Origin: http://evil.example"));
    t.exchange("second initialize", post(initialize(id++, "2025-06-18"), session));
    t.exchange("GET without event streams",
               requestText("GET", "/mcp", {{"Host", "127.0.0.1:" + std::to_string(port)}, {"MCP-Session-Id", session}}));
    const auto getStream = requestText(
        "GET", "/mcp",
        {{"Host", "127.0.0.1:" + std::to_string(port)}, {"Accept", "text/event-stream"}, {"MCP-Session-Id", session}});
    // Read only to its first event and kept open; the second GET stream on the same session comes
    // right after it.
    t.exchange("GET stream", getStream, true);
    t.exchange("second GET stream", getStream);
    t.exchange("unknown Last-Event-ID", withHeader(getStream, "Last-Event-ID: nowhere"));
    t.exchange("replay of tools/list", withHeader(getStream, "Last-Event-ID: 2_3"));

    // An older protocol version: no priming events.
    const auto older = t.exchange("initialize 2024-11-05", post(initialize(1, "2024-11-05")));
    // Ids begin at 1 again because this request belongs to the new session.
    t.exchange("older tools/call", withHeader(post(toolCall(2, "list_apps", {{"limit", 1}}), older),
                                              "MCP-Protocol-Version: 2024-11-05"));
    t.exchange("unknown version initialize", post(initialize(1, "1999-01-01")));

    t.exchange("DELETE", requestText("DELETE", "/mcp", t.headers(session)));
    // Sends the session id that DELETE has just ended.
    t.exchange("after DELETE", post(body(id++, "ping"), session));

    // The codec's own refusals.
    t.exchange("malformed request", "GET / HTTP/1.1\r\nBad(Name): 1\r\n\r\n");
    // Content-Length announces 5,000,000 bytes while only 70,000 are sent.
    t.exchange("oversized body",
               "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5000000\r\n\r\n" + std::string(70000, 'x'));

    // With ORVANTA_WRITE_ANSWERS=1 the transcript is written and the test skipped instead of
    // compared; binary mode keeps the CRLF bytes exactly as received.
    if (const char* write = std::getenv("ORVANTA_WRITE_ANSWERS"); write != nullptr && std::string(write) == "1") {
        std::ofstream(transcriptFile, std::ios::binary) << t.text();
        GTEST_SKIP() << "wrote " << transcriptFile;
    }
    std::ifstream stored(transcriptFile, std::ios::binary);
    ASSERT_TRUE(stored) << transcriptFile;
    std::stringstream expected;
    expected << stored.rdbuf();
    // One string comparison of the whole transcript, so any changed byte in any answer fails the
    // test.
    EXPECT_EQ(t.text(), expected.str());
}

}  // namespace
}  // namespace orvanta
