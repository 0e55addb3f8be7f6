/*
 * Names a JSON value's kind in the words used by the decoder's failure messages, with all three
 * number kinds reported as "a number".
 */
#include "OrvantaMCPService/CompanionDecoder.h"

#include <cmath>
#include <limits>

namespace orvanta::companion {

std::string jsonKindName(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a text";
    case nlohmann::json::value_t::boolean: return "a Boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::binary: return "binary data";
    // discarded, nlohmann's marker for a value dropped during parsing, falls through to the
    // generic name below.
    case nlohmann::json::value_t::discarded: break;
    }
    return "an unreadable value";
}

}  // namespace orvanta::companion
