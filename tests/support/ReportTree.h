#pragma once
// The reference the report writer is held to: a report's JSON form built as
// a tree, field by field, and written with nlohmann's own writer (keys in
// byte order, compact, "/" as it is), failures worded as that walk finds
// them; and a tool result as a tree. The product writes straight from the
// record, without any tree.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "OrvantaMCPHost/Tools/ReportJSON.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPService/Records/ServiceError.h"
#include "platform/Expected.h"
#include "platform/json/JSONText.h"

namespace orvanta::testing {

// The record's JSON form: every field under its key, optional ones only when
// present, doubles as jsonNumber holds them (a number that is not finite
// stays, for the text writer to refuse).
template <class T>
[[nodiscard]] nlohmann::json reportTree(const T& value) {
    if constexpr (ReportRecord<T>) {
        nlohmann::json object = nlohmann::json::object();
        forEachField(value, [&](const auto& field, const auto& member) {
            if constexpr (IsOptional<std::remove_cvref_t<decltype(member)>>::value) {
                if (member) {
                    object[std::string(field.key)] = reportTree(*member);
                }
            } else {
                object[std::string(field.key)] = reportTree(member);
            }
        });
        return object;
    } else if constexpr (IsVector<T>::value) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& element : value) {
            array.push_back(reportTree(element));
        }
        return array;
    } else if constexpr (std::is_same_v<T, double>) {
        return platform::jsonNumber(value);
    } else if constexpr (RawValueEnum<T>) {
        return rawValue(value);
    } else {
        static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t>,
                      "no report JSON form for this type");
        return value;
    }
}

namespace reporttree {

inline std::string pathText(const std::string& path) {
    return path.empty() ? std::string("the top level") : "\"" + path + "\"";
}

inline std::string nonFiniteName(double number) {
    if (std::isnan(number)) {
        return "nan";
    }
    return number < 0 ? "-infinity" : "infinity";
}

// Every number first, whole doubles rewritten as integers; the first that is
// not finite, in key order, fails.
inline Expected<void, std::string> normalise(nlohmann::json& value, const std::string& path) {
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            return unexpected("Unable to encode the number " + nonFiniteName(number) + " at " + pathText(path) +
                              ": JSON has no value for a number that is not finite.");
        }
        value = platform::jsonNumber(number);
    } else if (value.is_object()) {
        for (auto member = value.begin(); member != value.end(); ++member) {
            const auto memberPath = path.empty() ? member.key() : path + "." + member.key();
            if (auto done = normalise(member.value(), memberPath); !done) {
                return done;
            }
        }
    } else if (value.is_array()) {
        for (std::size_t index = 0; index < value.size(); ++index) {
            if (auto done = normalise(value[index], path + "[" + std::to_string(index) + "]"); !done) {
                return done;
            }
        }
    }
    return {};
}

}  // namespace reporttree

// The text of a report's tree, or the failure the report writer must give:
// a number that is not finite anywhere comes before a text that is not UTF-8.
[[nodiscard]] inline Expected<std::string, ServiceError> treeReportText(nlohmann::json report,
                                                                        std::string_view notTextSentence) {
    if (auto done = reporttree::normalise(report, ""); !done) {
        return unexpected(ServiceError::message(std::move(done).error()));
    }
    try {
        return report.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::type_error& error) {
        if (error.id == 316) {  // a string that is not well-formed UTF-8
            return unexpected(ServiceError::message(std::string(notTextSentence)));
        }
        return unexpected(ServiceError::message(error.what()));
    }
}

// The report as the structured content, read back from the text; nothing for a failure.
[[nodiscard]] inline std::optional<nlohmann::json> structuredContent(const ToolResult& result) {
    if (!result.isStructured) {
        return std::nullopt;
    }
    return nlohmann::json::parse(result.text);
}

// {"content":[{"type":"text","text":…}], then "structuredContent" when there
// is one and "isError":true for a failure.
[[nodiscard]] inline nlohmann::json toolResultTree(const ToolResult& result) {
    nlohmann::json tree = nlohmann::json::object();
    tree["content"] = nlohmann::json::array({{{"type", "text"}, {"text", result.text}}});
    if (auto structured = structuredContent(result)) {
        tree["structuredContent"] = std::move(*structured);
    }
    if (result.isError) {
        tree["isError"] = true;
    }
    return tree;
}

}  // namespace orvanta::testing
