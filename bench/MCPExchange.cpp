/*
 * Builds the raw HTTP requests of the MCP streamable HTTP exchange and checks the answers.
 * openSession sends initialize without session headers, takes the session id from the answer's
 * header and the protocol version from its result, then sends notifications/initialized with both;
 * endSession sends DELETE. Tool calls go through ToolCallRequest, which prebuilds everything
 * except the id, so each call only splices in an id and its Content-Length. answerMessages splits
 * an answer into JSON-RPC messages, whether it is a plain JSON body or an event stream, and
 * responseTo picks the one matching the request id.
 */
#include "bench/MCPExchange.h"

#include <algorithm>
#include <stdexcept>

namespace orvanta::bench {

namespace {

constexpr std::string_view protocolVersion = "2025-11-25";

// Accepts both JSON and event-stream answers; session headers are added only when a session is
// given, which initialize does not have.
std::string postHead(const ServerAddress& address, const MCPSession* session) {
    std::string head = "POST " + address.target + " HTTP/1.1\r\nHost: " + address.host +
                       "\r\nAccept: application/json, text/event-stream\r\nContent-Type: application/json\r\n";
    if (session != nullptr) {
        head += "MCP-Session-Id: " + session->id + "\r\nMCP-Protocol-Version: " + session->protocolVersion + "\r\n";
    }
    return head;
}

std::string post(const ServerAddress& address, const MCPSession* session, std::string_view body) {
    return postHead(address, session) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           std::string(body);
}

// Shows at most 300 bytes of the body, followed by an ellipsis when it was cut.
std::runtime_error unexpectedAnswer(std::string_view what, const HTTPAnswer& answer) {
    constexpr std::size_t shown = 300;
    return std::runtime_error(std::string(what) + " (status " + std::to_string(answer.status) + ", body \"" +
                              answer.body.substr(0, shown) + (answer.body.size() > shown ? "…" : "") + "\")");
}

// The response to `id` among the answer's messages.
nlohmann::json responseTo(const HTTPAnswer& answer, std::int64_t id) {
    // Any status but 200 fails before parsing. Messages that are not valid JSON parse to a
    // discarded value and are skipped.
    if (answer.status != 200) {
        throw unexpectedAnswer("the request was refused", answer);
    }
    for (const std::string& text : answerMessages(answer)) {
        auto message = nlohmann::json::parse(text, nullptr, false);
        // Only a message with the same id that carries a result or an error counts as the
        // response, so notifications and requests in the stream are passed over.
        if (message.is_object() && message.value("id", nlohmann::json()) == id &&
            (message.contains("result") || message.contains("error"))) {
            if (message.contains("error")) {
                throw unexpectedAnswer("the request failed", answer);
            }
            return std::move(message["result"]);
        }
    }
    throw unexpectedAnswer("the answer holds no response to request " + std::to_string(id), answer);
}

}  // namespace

const std::vector<ToolCall>& benchmarkToolCalls() {
    // Built once on first use; each argument string is JSON text spliced unchanged into the
    // request body.
    static const std::vector<ToolCall> calls = {
        {"connection_status", "{}"},
        {"list_apps", "{}"},
        {"list_workflows", "{}"},
        {"list_runs", "{}"},
        {"run_details", R"({"appID":"A1","workflowID":"W1","runID":"R100"})"},
    };
    return calls;
}

const ToolCall& benchmarkToolCall(std::string_view name) {
    const auto& calls = benchmarkToolCalls();
    const auto found = std::ranges::find(calls, name, &ToolCall::name);
    if (found == calls.end()) {
        throw std::runtime_error("no benchmark call for the tool \"" + std::string(name) + "\"");
    }
    return *found;
}

asio::awaitable<MCPSession> openSession(HTTPClientConnection& connection, const ServerAddress& address) {
    const nlohmann::json initialize = {
        {"jsonrpc", "2.0"},
        {"id", 0},
        {"method", "initialize"},
        {"params",
         {{"protocolVersion", protocolVersion},
          {"capabilities", nlohmann::json::object()},
          {"clientInfo", {{"name", "orvanta-bench"}, {"version", "1.0.0"}}}}},
    };
    const std::string initializeRequest = post(address, nullptr, initialize.dump());
    const HTTPAnswer& opened = co_await connection.exchange(initializeRequest);
    const nlohmann::json result = responseTo(opened, 0);
    if (opened.sessionID.empty()) {
        throw unexpectedAnswer("initialize was answered without a session id", opened);
    }
    // Falls back to the version this client asked for when the result names none.
    MCPSession session{opened.sessionID, result.value("protocolVersion", std::string(protocolVersion))};

    const std::string initializedRequest =
        post(address, &session, R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    const HTTPAnswer& initialized = co_await connection.exchange(initializedRequest);
    // The notification has no response, so it must be accepted with 202.
    if (initialized.status != 202) {
        throw unexpectedAnswer("notifications/initialized was not accepted", initialized);
    }
    co_return session;
}

asio::awaitable<void> endSession(HTTPClientConnection& connection, const ServerAddress& address,
                                 const MCPSession& session) {
    const std::string request = "DELETE " + address.target + " HTTP/1.1\r\nHost: " + address.host +
                                "\r\nMCP-Session-Id: " + session.id +
                                "\r\nMCP-Protocol-Version: " + session.protocolVersion + "\r\n\r\n";
    const HTTPAnswer& ended = co_await connection.exchange(request);
    // Either 200 or 204 counts as ended.
    if (ended.status != 200 && ended.status != 204) {
        throw unexpectedAnswer("the session could not be ended", ended);
    }
}

// A body that is not an event stream is one message. In an event stream, data lines are joined
// with newlines until a blank line ends the event: data lines x and y followed by a blank line
// give one message with x and y on two lines. Events without data, other fields and a final event
// with no closing blank line are dropped.
std::vector<std::string> answerMessages(const HTTPAnswer& answer) {
    if (!answer.contentType.starts_with("text/event-stream")) {
        return {answer.body};
    }
    std::vector<std::string> messages;
    std::string data;
    bool hasData = false;
    std::size_t start = 0;
    const std::string_view body = answer.body;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string_view::npos) {
            end = body.size();
        }
        std::string_view line = body.substr(start, end - start);
        // Lines ending in CRLF and in LF are both handled.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        start = end + 1;
        if (line.empty()) {
            if (hasData && !data.empty()) {
                messages.push_back(std::move(data));
            }
            data.clear();
            hasData = false;
        } else if (line.starts_with("data:")) {
            line.remove_prefix(5);
            // One space after the colon is dropped, as the event-stream format defines.
            if (line.starts_with(' ')) {
                line.remove_prefix(1);
            }
            if (hasData) {
                data += '\n';
            }
            data += line;
            hasData = true;
        }
    }
    return messages;
}

nlohmann::json checkedToolResult(const HTTPAnswer& answer, std::int64_t id) {
    nlohmann::json result = responseTo(answer, id);
    // A result that is not an object, or that sets isError, counts as a failed call even though
    // the JSON-RPC request succeeded.
    if (!result.is_object() || result.value("isError", false)) {
        throw unexpectedAnswer("the tool call failed", answer);
    }
    return result;
}

// A cheap check for the call loop: it looks for the text "result" in the last message without
// parsing JSON or matching the id.
bool endsWithResult(const HTTPAnswer& answer) {
    if (answer.status != 200) {
        return false;
    }
    const auto messages = answerMessages(answer);
    return !messages.empty() && messages.back().find("\"result\"") != std::string::npos;
}

ToolCallRequest::ToolCallRequest(const ServerAddress& address, const MCPSession& session, const ToolCall& call)
    : head_(postHead(address, &session) + "Content-Length: "),
      bodyPrefix_(R"({"jsonrpc":"2.0","id":)"),
      bodySuffix_(R"(,"method":"tools/call","params":{"name":")" + call.name + R"(","arguments":)" +
                  call.argumentsJSON + "}}") {}

// Content-Length is recomputed from the id's digit count: if prefix and suffix total 40 bytes, id
// 7 gives 41 and id 4294967297 gives 50. request_ is reused, so the returned view lasts only until
// the next withID call or until the object is destroyed.
std::string_view ToolCallRequest::withID(std::int64_t id) {
    const std::string idText = std::to_string(id);
    const std::size_t bodySize = bodyPrefix_.size() + idText.size() + bodySuffix_.size();
    request_.clear();
    request_.append(head_).append(std::to_string(bodySize)).append("\r\n\r\n");
    request_.append(bodyPrefix_).append(idText).append(bodySuffix_);
    return request_;
}

}  // namespace orvanta::bench
