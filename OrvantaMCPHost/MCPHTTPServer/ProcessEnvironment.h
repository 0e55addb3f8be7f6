#pragma once
// The process environment as a map, read at the moment of the call.

#include <map>
#include <string>

namespace orvanta {

// The first of repeated names wins, as getenv() sees it.
[[nodiscard]] std::map<std::string, std::string> processEnvironment();

}  // namespace orvanta
