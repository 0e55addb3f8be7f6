#pragma once
// The JSON form of report records: every field under its own name, optional
// fields only when present (never null), nested records and lists alike.

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orvanta {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
[[nodiscard]] nlohmann::json reportJSON(const T& value) {
    if constexpr (requires { { value.toJSON() } -> std::same_as<nlohmann::json>; }) {
        return value.toJSON();
    } else if constexpr (IsVector<T>::value) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& element : value) {
            array.push_back(reportJSON(element));
        }
        return array;
    } else {
        return nlohmann::json(value);
    }
}

template <class T>
void setIfPresent(nlohmann::json& object, std::string_view key, const std::optional<T>& value) {
    if (value) {
        object[std::string(key)] = reportJSON(*value);
    }
}

}  // namespace orvanta
