#pragma once
// Where an MCP endpoint listens, read from the URL its server prints. Only
// loopback addresses are accepted: the benchmark never leaves the machine.

#include <asio/ip/tcp.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::bench {

struct ServerAddress {
    asio::ip::tcp::endpoint endpoint;
    std::string host;    // the Host header: host and port as the URL has them
    std::string target;  // the request target, e.g. /mcp

    // Fails with a sentence for a URL that is not http://<loopback>:<port>/<path>.
    static ServerAddress parse(std::string_view url);
};

}  // namespace orvanta::bench
