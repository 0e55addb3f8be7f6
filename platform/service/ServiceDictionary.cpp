/*
 * Looks up a key and returns a pointer to its value only when it holds the kind asked for, bytes
 * or text; otherwise returns null.
 */
#include "platform/service/ServiceDictionary.h"

namespace orvanta::platform {

const std::string* ServiceDictionary::data(std::string_view key) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return nullptr;
    }
    // The pointer refers into the map, so it is good only while the dictionary lives and the key
    // is not set again.
    const auto* value = std::get_if<ServiceData>(&found->second);
    return value ? &value->bytes : nullptr;
}

const std::string* ServiceDictionary::string(std::string_view key) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return nullptr;
    }
    return std::get_if<std::string>(&found->second);
}

}  // namespace orvanta::platform
