/*
 * Decides whether one transport request may proceed: Host and Origin must match the loopback forms
 * built for a port, Accept and Content-Type must fit the method, and, except for an initialize
 * request, the protocol version must be supported and the session ID header must equal the
 * transport's. validate() returns the first failing check as an error answer, so the order of the
 * checks decides which status a request with several faults gets.
 */
#include "platform/mcp/ValidationPipeline.h"

#include <algorithm>
#include <string_view>

#include "platform/ASCIIText.h"

namespace orvanta::platform::mcp {

namespace {

using platform::trimmingBlanks;

// Each comma-separated part of "Accept", tested by prefix; "*/*" names no type.
bool accepts(std::string_view accept, std::string_view type) {
    std::size_t start = 0;
    while (true) {
        const auto end = accept.find(',', start);
        const auto part = trimmingBlanks(accept.substr(start, end == std::string_view::npos ? accept.npos : end - start));
        if (part.substr(0, type.size()) == type) {
            return true;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        start = end + 1;
    }
}

std::string supportedVersionsText() {
    auto versions = supportedProtocolVersions();
    // Sorts a copy, so the message lists versions in ascending string order while the shared list
    // stays latest first.
    std::sort(versions.begin(), versions.end());
    std::string text;
    for (const auto& version : versions) {
        if (!text.empty()) {
            text += ", ";
        }
        text += version;
    }
    return text;
}

bool isSupported(std::string_view version) {
    const auto& versions = supportedProtocolVersions();
    return std::find(versions.begin(), versions.end(), version) != versions.end();
}

}  // namespace

const std::vector<std::string>& supportedProtocolVersions() {
    // Kept latest first, because latestProtocolVersion() returns the front entry.
    static const std::vector<std::string> versions = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};
    return versions;
}

const std::string& latestProtocolVersion() { return supportedProtocolVersions().front(); }

ValidationPipeline ValidationPipeline::loopback(int port) {
    ValidationPipeline pipeline;
    const auto portText = std::to_string(port);
    for (const char* host : {"127.0.0.1:", "localhost:", "[::1]:"}) {
        pipeline.hosts_.push_back(host + portText);
        pipeline.origins_.push_back("http://" + pipeline.hosts_.back());
    }
    return pipeline;
}

std::optional<TransportAnswer> ValidationPipeline::validate(const TransportRequest& request,
                                                            const ValidationContext& context) const {
    const auto refuse = [&context](int status, std::string detail) {
        return TransportAnswer::error(status, ProtocolError{ProtocolError::Kind::invalidRequest, std::move(detail)},
                                      context.sessionID ? std::optional<std::string>(*context.sessionID) : std::nullopt);
    };
    // Only called after the header was found present, so the dereference always has a value.
    const auto isOneOf = [](const std::optional<std::string_view>& value, const std::vector<std::string>& allowed) {
        return std::find(allowed.begin(), allowed.end(), *value) != allowed.end();
    };
    // A request without Host or Origin passes these checks; only a present header outside the list
    // is refused.
    if (const auto host = request.header("Host"); host && !isOneOf(host, hosts_)) {
        return refuse(421, "Misdirected Request: Host header not allowed");
    }
    if (const auto origin = request.header("Origin"); origin && !isOneOf(origin, origins_)) {
        return refuse(403, "Forbidden: Origin not allowed");
    }

    const auto accept = request.header("Accept").value_or(std::string_view{});
    if (context.method == "POST" && !(accepts(accept, "application/json") && accepts(accept, "text/event-stream"))) {
        return refuse(406, "Not Acceptable: Client must accept both application/json and text/event-stream");
    }
    if (context.method == "GET" && !accepts(accept, "text/event-stream")) {
        return refuse(406, "Not Acceptable: Client must accept text/event-stream");
    }

    if (context.method == "POST") {
        const auto contentType = request.header("Content-Type");
        // Parameters after ';' are dropped, so "application/json; charset=utf-8" passes.
        const auto mediaType = contentType ? trimmingBlanks(contentType->substr(0, contentType->find(';'))) : "";
        if (!contentType || mediaType != "application/json") {
            return refuse(415, "Unsupported Media Type: Content-Type must be application/json");
        }
    }

    // An initialize request has no session yet, so it stops before the version and session checks.
    if (context.isInitializeRequest) {
        return std::nullopt;
    }

    if (const auto version = request.header("MCP-Protocol-Version"); version && !isSupported(*version)) {
        return refuse(400, "Bad Request: Unsupported protocol version: " + std::string(*version) +
                               ". Supported: " + supportedVersionsText());
    }

    // A transport without a session refuses everything but initialize; a missing header gets 400
    // and a different ID gets 404.
    if (!context.sessionID) {
        return refuse(400, "Bad Request: Session not initialized");
    }
    const auto sessionHeader = request.header("MCP-Session-Id");
    if (!sessionHeader) {
        return refuse(400, "Bad Request: Missing MCP-Session-Id header");
    }
    if (*sessionHeader != *context.sessionID) {
        return refuse(404, "Not Found: Invalid or expired session ID");
    }
    return std::nullopt;
}

}  // namespace orvanta::platform::mcp
