/*
 * Copies the POSIX environ array into a map from name to value.
 */
#include "OrvantaMCPHost/MCPHTTPServer/ProcessEnvironment.h"

#include <string_view>

extern "C" char** environ;  // NOLINT: POSIX

namespace orvanta {

std::map<std::string, std::string> processEnvironment() {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // Splits at the first '=', so "A=b=c" maps A to "b=c"; an entry without '=' is skipped.
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        // emplace leaves an existing key untouched, which is how the first name wins.
        environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return environment;
}

}  // namespace orvanta
