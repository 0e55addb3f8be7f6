/*
 * Parses and checks an absolute URL once and records where the scheme, host and path end as
 * offsets into the kept text, so the accessors only slice that text. parse checks the scheme, then
 * the authority (userinfo, a name or bracketed literal, and a port), then path, query and
 * fragment, and rejects the whole text at the first thing it does not allow.
 * appendingPathComponent builds new text and sends it back through parse, and lastPathComponent
 * relies on parse having checked each "%" escape.
 */
#include "platform/URL.h"

#include <algorithm>

#include "platform/ASCIIText.h"

namespace orvanta::platform {
namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelimiter(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// What a path segment may hold unescaped.
bool isPathCharacter(char c) {
    return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@';
}

// Every character a URL may hold outside its host; "%" must start an escape.
bool hasOnlyURLCharacters(std::string_view text) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (c == '%') {
            // The index + 2 test rejects a "%" among the last two characters, whose escape would
            // run past the end.
            if (index + 2 >= text.size() || hexValue(text[index + 1]) < 0 || hexValue(text[index + 2]) < 0) {
                return false;
            }
            index += 2;
        } else if (!isPathCharacter(c) && c != '/' && c != '?' && c != '#') {
            return false;
        }
    }
    return true;
}

bool isValidPort(std::string_view digits) {
    // Five digits at most keep stoi within range. "65536" passes this test and fails the next one,
    // an empty port after ":" fails here, and leading zeros such as "00080" are accepted.
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), isDigit)) {
        return false;
    }
    return std::stoi(std::string(digits)) <= 65535;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(text.front())) {
        return std::nullopt;
    }
    for (const char c : text.substr(0, colon)) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') {
            return std::nullopt;
        }
    }
    if (text.substr(colon + 1, 2) != "//") {
        return std::nullopt;
    }
    const std::size_t authorityBegin = colon + 3;
    const std::size_t authorityEnd = std::min(text.find_first_of("/?#", authorityBegin), text.size());
    const std::string_view authority = text.substr(authorityBegin, authorityEnd - authorityBegin);

    // The last "@" ends the userinfo, so an "@" inside the userinfo stays in the userinfo. In the
    // example the host starts at offset 2.
    const auto at = authority.rfind('@');
    const std::size_t hostOffset = at == std::string_view::npos ? 0 : at + 1;
    if (!hasOnlyURLCharacters(authority.substr(0, hostOffset))) {
        return std::nullopt;
    }
    const std::string_view hostAndPort = authority.substr(hostOffset);
    std::size_t hostLength = 0;
    if (!hostAndPort.empty() && hostAndPort.front() == '[') {
        const auto close = hostAndPort.find(']');
        // A close below 2 rejects "[]". The contents are checked only for hexadecimal digits, ":"
        // and ".", not for the shape of an address.
        if (close == std::string_view::npos || close < 2) {
            return std::nullopt;
        }
        for (const char c : hostAndPort.substr(1, close - 1)) {
            if (hexValue(c) < 0 && c != ':' && c != '.') {
                return std::nullopt;
            }
        }
        hostLength = close + 1;
    } else {
        // A name runs to the first ":", which starts the port, so "example.com:8080" gives a
        // length of 11.
        hostLength = std::min(hostAndPort.find(':'), hostAndPort.size());
        const std::string_view host = hostAndPort.substr(0, hostLength);
        if (host.empty() || host.find_first_of("@") != std::string_view::npos || !hasOnlyURLCharacters(host)) {
            return std::nullopt;
        }
    }
    const std::string_view afterHost = hostAndPort.substr(hostLength);
    if (!afterHost.empty() && (afterHost.front() != ':' || !isValidPort(afterHost.substr(1)))) {
        return std::nullopt;
    }

    const std::string_view rest = text.substr(authorityEnd);
    const auto fragment = rest.find('#');
    // Only one "#" is allowed, because the fragment is everything after the first one.
    if (!hasOnlyURLCharacters(rest) ||
        (fragment != std::string_view::npos && rest.find('#', fragment + 1) != std::string_view::npos)) {
        return std::nullopt;
    }

    URL url;
    url.text_ = std::string(text);
    url.schemeEnd_ = colon;
    url.hostBegin_ = authorityBegin + hostOffset;
    url.hostEnd_ = url.hostBegin_ + hostLength;
    url.pathBegin_ = authorityEnd;
    url.pathEnd_ = std::min(text.find_first_of("?#", authorityEnd), text.size());
    return url;
}

std::string URL::scheme() const {
    std::string scheme = text_.substr(0, schemeEnd_);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), lowerASCII);
    return scheme;
}

// host and path hand back views into text_, so they last only as long as this URL.
std::string_view URL::host() const {
    return std::string_view(text_).substr(hostBegin_, hostEnd_ - hostBegin_);
}

std::string_view URL::path() const {
    return std::string_view(text_).substr(pathBegin_, pathEnd_ - pathBegin_);
}

URL URL::appendingPathComponent(std::string_view component) const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : component) {
        // "%" is not a path character, so an escape already in the component is encoded again:
        // "a%20" becomes "a%2520", and a space becomes "%20".
        if (isPathCharacter(c) || c == '/') {
            encoded += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0xF];
        }
    }
    const bool endsInSlash = pathEnd_ > pathBegin_ && text_[pathEnd_ - 1] == '/';
    const std::string text =
        text_.substr(0, pathEnd_) + (endsInSlash ? "" : "/") + encoded + text_.substr(pathEnd_);
    return *parse(text);  // only URL characters were added
}

std::string URL::lastPathComponent() const {
    std::string_view segment = path();
    // Trailing slashes are dropped first, so "/a/b%2Fc/" yields "b%2Fc", which decodes to "b/c".
    while (!segment.empty() && segment.back() == '/') {
        segment.remove_suffix(1);
    }
    segment = segment.substr(segment.rfind('/') + 1);  // npos + 1 is 0
    std::string decoded;
    for (std::size_t index = 0; index < segment.size(); ++index) {
        if (segment[index] == '%') {  // always a whole escape: parse checked
            decoded += static_cast<char>(hexValue(segment[index + 1]) * 16 + hexValue(segment[index + 2]));
            index += 2;
        } else {
            decoded += segment[index];
        }
    }
    return decoded;
}

}  // namespace orvanta::platform
