#include "bench/ServerAddress.h"

#include <charconv>
#include <stdexcept>

namespace orvanta::bench {

ServerAddress ServerAddress::parse(std::string_view url) {
    // Builds the error for the caller to throw, quoting the whole URL.
    const auto refuse = [&](std::string_view why) {
        return std::runtime_error("cannot use the URL \"" + std::string(url) + "\": " + std::string(why));
    };
    constexpr std::string_view scheme = "http://";
    if (!url.starts_with(scheme)) {
        throw refuse("only http:// is measured");
    }
    const std::string_view rest = url.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    const std::string target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));

    // The last colon is used, so "[::1]:8080" splits into "[::1]" and "8080".
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string_view::npos) {
        throw refuse("it names no port");
    }
    std::string_view hostName = authority.substr(0, colon);
    const std::string_view portText = authority.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // A sign, a trailing character ("80x"), an empty port or 0 all fail here.
    if (error != std::errc{} || end != portText.data() + portText.size() || port == 0 || port > 65535) {
        throw refuse("its port is not a number from 1 to 65535");
    }
    if (hostName.size() >= 2 && hostName.front() == '[' && hostName.back() == ']') {
        hostName = hostName.substr(1, hostName.size() - 2);
    }
    std::error_code parseError;
    // No name lookup happens: only "localhost" or an address literal works, and a literal that
    // fails to parse sets parseError.
    asio::ip::address address = hostName == "localhost" ? asio::ip::address(asio::ip::address_v4::loopback())
                                                         : asio::ip::make_address(hostName, parseError);
    if (parseError || !address.is_loopback()) {
        throw refuse("only loopback addresses are measured");
    }
    // The host keeps the authority as written, with brackets and port, because it becomes the Host
    // header.
    return ServerAddress{asio::ip::tcp::endpoint(address, static_cast<unsigned short>(port)), std::string(authority),
                         target};
}

}  // namespace orvanta::bench
