#include "OrvantaMCPHost/Tools/ReportJSON.h"

#include <cmath>

namespace orvanta::reportjson {

std::string foundKindName(const nlohmann::json& json) {
    switch (json.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return json.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "the number " + json.dump();
        case nlohmann::json::value_t::string:
            return "a text";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded:
            break;
    }
    return "binary data";
}

std::string pathName(const std::string& path) {
    return path.empty() ? std::string("the top level") : "\"" + path + "\"";
}

void WriteFailure::enterKey(std::string_view key) {
    if (path.empty()) {
        path = key;
    } else {
        path.insert(0, path.front() == '[' ? std::string(key) : std::string(key) + ".");
    }
}

void WriteFailure::enterIndex(std::size_t index) {
    // Appended rather than "[" + text: g++ 12 at -O2 and above warns falsely
    // (-Wrestrict) about a literal added in front of a temporary string, and
    // with warnings as errors that stops a Release build. Messages elsewhere
    // are appended piece by piece for this reason and refer to this note.
    std::string element = "[";
    element += std::to_string(index);
    element += ']';
    path.insert(0, path.empty() || path.front() == '[' ? element : element + ".");
}

std::string WriteFailure::sentence(std::string_view notTextSentence) const {
    if (!nonFinite) {
        return std::string(notTextSentence);
    }
    const char* name = std::isnan(*nonFinite) ? "nan" : *nonFinite < 0 ? "-infinity" : "infinity";
    return "Unable to encode the number " + std::string(name) + " at " + pathName(path) +
           ": JSON has no value for a number that is not finite.";
}

std::string wrongKind(std::string_view expected, const nlohmann::json& found, const std::string& path) {
    return "Expected " + std::string(expected) + " at " + pathName(path) + " but found " + foundKindName(found) + ".";
}

}  // namespace orvanta::reportjson
