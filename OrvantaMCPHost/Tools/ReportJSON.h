#pragma once
// The JSON form of report records, written once per record as a field table
// and read both ways: every field under its own name, optional fields only
// when present (never null), nested records and lists alike. Decoding takes
// the same form back: required keys must be there, optional keys may be
// missing or null, other keys are ignored, and every kind is checked
// (nlohmann's own conversions would turn 42.5 into 42 and true into 1).
//
// A record opts in with a specialisation of ReportFields listing its fields
// in declaration order:
//   template <> struct ReportFields<R> {
//       static constexpr std::tuple fields{Field{"id", &R::id}, ...};
//   };

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "OrvantaMCPHost/Tools/ReportEncoding.h"
#include "OrvantaMCPHost/Tools/ToolArgumentReaders.h"
#include "OrvantaMCPService/FieldTable.h"
#include "platform/Expected.h"
#include "platform/WholeNumber.h"

namespace orvanta {

template <class T>
struct ReportFields;

template <class T>
concept ReportRecord = requires { ReportFields<T>::fields; };

namespace reportjson {

template <class T>
[[nodiscard]] nlohmann::json encode(const T& value) {
    if constexpr (ReportRecord<T>) {
        nlohmann::json object = nlohmann::json::object();
        std::apply(
            [&](const auto&... field) {
                (
                    [&] {
                        const auto& member = value.*(field.member);
                        if constexpr (IsOptional<std::remove_cvref_t<decltype(member)>>::value) {
                            if (member) {
                                object[std::string(field.key)] = encode(*member);
                            }
                        } else {
                            object[std::string(field.key)] = encode(member);
                        }
                    }(),
                    ...);
            },
            ReportFields<T>::fields);
        return object;
    } else if constexpr (IsVector<T>::value) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& element : value) {
            array.push_back(encode(element));
        }
        return array;
    } else if constexpr (std::is_same_v<T, double>) {
        return reportNumber(value);
    } else {
        static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t>,
                      "no report JSON form for this type");
        return value;
    }
}

// "a text", "a number", ... for failure sentences.
[[nodiscard]] std::string foundKindName(const nlohmann::json& json);
[[nodiscard]] std::string pathName(const std::string& path);
[[nodiscard]] std::string wrongKind(std::string_view expected, const nlohmann::json& found, const std::string& path);

template <class T>
[[nodiscard]] Expected<T, std::string> decode(const nlohmann::json& json, const std::string& path) {
    if constexpr (ReportRecord<T>) {
        if (!json.is_object()) {
            return unexpected(wrongKind("an object", json, path));
        }
        T result{};
        std::optional<std::string> failure;
        std::apply(
            [&](const auto&... field) {
                (
                    [&] {
                        auto& member = result.*(field.member);
                        using Member = std::remove_cvref_t<decltype(member)>;
                        const std::string key(field.key);
                        const std::string where = path.empty() ? key : path + "." + key;
                        const auto found = json.find(key);
                        if constexpr (IsOptional<Member>::value) {
                            if (found == json.end() || found->is_null()) {
                                return true;
                            }
                            auto value = decode<typename Member::value_type>(*found, where);
                            if (!value) {
                                failure = std::move(value).error();
                                return false;
                            }
                            member = std::move(*value);
                        } else {
                            if (found == json.end()) {
                                failure = "No value for the required key " + pathName(where) + ".";
                                return false;
                            }
                            auto value = decode<Member>(*found, where);
                            if (!value) {
                                failure = std::move(value).error();
                                return false;
                            }
                            member = std::move(*value);
                        }
                        return true;
                    }() &&
                    ...);
            },
            ReportFields<T>::fields);
        if (failure) {
            return unexpected(std::move(*failure));
        }
        return result;
    } else if constexpr (IsVector<T>::value) {
        if (!json.is_array()) {
            return unexpected(wrongKind("an array", json, path));
        }
        T result;
        result.reserve(json.size());
        for (std::size_t index = 0; index < json.size(); ++index) {
            auto element = decode<typename T::value_type>(json[index], path + "[" + std::to_string(index) + "]");
            if (!element) {
                return unexpected(std::move(element).error());
            }
            result.push_back(std::move(*element));
        }
        return result;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) {
            return unexpected(wrongKind("a text", json, path));
        }
        return json.get_ref<const std::string&>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) {
            return unexpected(wrongKind("true or false", json, path));
        }
        return json.get<bool>();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        auto whole = platform::exactInt64(json);
        if (!whole) {
            return unexpected(wrongKind("a whole number that fits in 64 bits", json, path));
        }
        return *whole;
    } else {
        static_assert(std::is_same_v<T, double>, "no report JSON form for this type");
        if (!json.is_number()) {
            return unexpected(wrongKind("a number", json, path));
        }
        return json.get<double>();
    }
}

}  // namespace reportjson

// The record's JSON form. A number that is not finite is left as it is for
// the report writer to refuse, naming where it sits.
template <ReportRecord T>
[[nodiscard]] nlohmann::json reportJSON(const T& record) {
    return reportjson::encode(record);
}

// The record read back from its JSON form; fails with a sentence naming the
// key path, such as `runs[0].number`.
template <ReportRecord T>
[[nodiscard]] Expected<T, std::string> reportFromJSON(const nlohmann::json& json) {
    return reportjson::decode<T>(json, "");
}

}  // namespace orvanta
