#pragma once
// The body of one message on a local service connection: named values, each
// either bytes ("data") or text ("string").

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace orvanta::platform {

struct ServiceData {
    std::string bytes;
    friend bool operator==(const ServiceData&, const ServiceData&) = default;
};

using ServiceValue = std::variant<ServiceData, std::string>;

class ServiceDictionary {
public:
    void setData(std::string key, std::string bytes) { values_[std::move(key)] = ServiceData{std::move(bytes)}; }
    void setString(std::string key, std::string text) { values_[std::move(key)] = std::move(text); }

    // The bytes under `key`, or null when the key is absent or holds text.
    [[nodiscard]] const std::string* data(std::string_view key) const {
        const auto* value = find<ServiceData>(key);
        return value ? &value->bytes : nullptr;
    }
    // The text under `key`, or null when the key is absent or holds bytes.
    [[nodiscard]] const std::string* string(std::string_view key) const { return find<std::string>(key); }

    [[nodiscard]] bool contains(std::string_view key) const { return values_.find(key) != values_.end(); }
    [[nodiscard]] const std::map<std::string, ServiceValue, std::less<>>& values() const { return values_; }

    friend bool operator==(const ServiceDictionary&, const ServiceDictionary&) = default;

private:
    template <class V>
    const V* find(std::string_view key) const {
        auto found = values_.find(key);
        return found == values_.end() ? nullptr : std::get_if<V>(&found->second);
    }

    std::map<std::string, ServiceValue, std::less<>> values_;
};

}  // namespace orvanta::platform
