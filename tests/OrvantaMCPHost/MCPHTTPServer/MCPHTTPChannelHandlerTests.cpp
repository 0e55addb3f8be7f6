#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "OrvantaMCPHost/MCPHTTPServer/MCPHTTPChannelHandler.h"

namespace orvanta {
namespace {

using platform::http::HTTPHeaderList;
using platform::http::HTTPRequestHead;
using platform::http::HTTPVersion;
using platform::mcp::EventStream;
using platform::mcp::ProtocolError;
using platform::mcp::TransportAnswer;

MCPHTTPChannelHandler::PartialRequest partial(std::string method, std::string target, HTTPHeaderList headers,
                                              std::string body = {}) {
    return {HTTPRequestHead{std::move(method), std::move(target), HTTPVersion{1, 1}, std::move(headers)},
            std::move(body)};
}

TEST(ChannelRequest, PathIsTheTargetWithoutItsQuery) {
    struct Case {
        const char* target;
        const char* path;
    };
    const Case cases[] = {
        {"/mcp", "/mcp"},
        {"/mcp?session=1", "/mcp"},
        {"/mcp?a?b", "/mcp"},
        {"/mcp/", "/mcp/"},
        {"?", "?"},
        {"???", "???"},
        {"?x", "x"},
        {"??x?y", "x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(MCPHTTPChannelHandler::makeHTTPRequest(partial("POST", c.target, {})).path, c.path);
    }
}

TEST(ChannelRequest, JoinsRepeatedNamesOfTheSameSpelling) {
    const auto request = MCPHTTPChannelHandler::makeHTTPRequest(partial(
        "POST", "/mcp",
        {{"Accept", "text/event-stream"}, {"Host", "127.0.0.1:1"}, {"Accept", "application/json"},
         {"accept", "*/*"}, {"Accept", ""}}));

    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.size(), 3U);
    EXPECT_EQ(request.headers.at("Accept"), "text/event-stream, application/json, ");
    EXPECT_EQ(request.headers.at("accept"), "*/*");
    EXPECT_EQ(request.headers.at("Host"), "127.0.0.1:1");
}

TEST(ChannelRequest, BodyIsAlwaysPresent) {
    EXPECT_EQ(MCPHTTPChannelHandler::makeHTTPRequest(partial("GET", "/mcp", {})).body, std::optional<std::string>(""));
    const std::string bytes("{\"a\":1}\0tail", 12);
    EXPECT_EQ(MCPHTTPChannelHandler::makeHTTPRequest(partial("POST", "/mcp", {}, bytes)).body, bytes);
}

TEST(ChannelResponseHead, StatusFollowsTheAnswerKind) {
    struct Case {
        TransportAnswer::Kind kind;
        int answerStatus;
        int expected;
    };
    const Case cases[] = {
        {TransportAnswer::Kind::accepted, 202, 202}, {TransportAnswer::Kind::ok, 200, 200},
        {TransportAnswer::Kind::data, 200, 200},     {TransportAnswer::Kind::stream, 200, 200},
        {TransportAnswer::Kind::error, 404, 404},    {TransportAnswer::Kind::error, 421, 421},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        TransportAnswer answer;
        answer.kind = c.kind;
        answer.status = c.answerStatus;
        EXPECT_EQ(MCPHTTPChannelHandler::makeResponseHead(answer, HTTPVersion{1, 1}, std::nullopt).status, c.expected);
    }
}

TEST(ChannelResponseHead, CarriesVersionHeadersAndOneContentLength) {
    auto answer = TransportAnswer::error(400, ProtocolError{ProtocolError::Kind::parseError, "Empty request body"},
                                         "SESSION");
    answer.headers.emplace_back("content-length", "999");

    const auto head = MCPHTTPChannelHandler::makeResponseHead(answer, HTTPVersion{1, 0}, "42");

    EXPECT_EQ(head.status, 400);
    EXPECT_EQ(head.version, (HTTPVersion{1, 0}));
    int lengths = 0;
    for (const auto& [name, value] : head.headers) {
        if (name == "Content-Length" || name == "content-length") {
            ++lengths;
            EXPECT_EQ(value, "42");
        }
    }
    EXPECT_EQ(lengths, 1);
    for (const auto& header : answer.headers) {
        if (header.first != "content-length") {
            EXPECT_NE(std::find(head.headers.begin(), head.headers.end(), header), head.headers.end()) << header.first;
        }
    }
}

TEST(ChannelResponseHead, SetsNoLengthWhenNoneIsGiven) {
    TransportAnswer answer;
    answer.kind = TransportAnswer::Kind::stream;
    answer.headers = {{"Content-Type", "text/event-stream"}};
    const auto head = MCPHTTPChannelHandler::makeResponseHead(answer, HTTPVersion{1, 1}, std::nullopt);
    EXPECT_EQ(head.headers, (HTTPHeaderList{{"Content-Type", "text/event-stream"}}));
}

}  // namespace
}  // namespace orvanta
