#include "OrvantaMCPHost/Tools/ReportEncoding.h"

#include <cmath>

namespace orvanta {
namespace {

constexpr double exactIntegerLimit = 9007199254740992.0;  // 2^53

std::string pathText(const std::string& path) {
    return path.empty() ? std::string("the top level") : "\"" + path + "\"";
}

std::string nonFiniteName(double number) {
    if (std::isnan(number)) {
        return "nan";
    }
    return number < 0 ? "-infinity" : "infinity";
}

Expected<nlohmann::json, std::string> normalised(const nlohmann::json& value, const std::string& path) {
    if (value.is_number_float()) {
        double number = value.get<double>();
        if (!std::isfinite(number)) {
            return unexpected("Unable to encode the number " + nonFiniteName(number) + " at " + pathText(path) +
                              ": JSON has no value for a number that is not finite.");
        }
        return reportNumber(number);
    }
    if (value.is_object()) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, member] : value.items()) {
            auto converted = normalised(member, path.empty() ? key : path + "." + key);
            if (!converted) {
                return converted;
            }
            object[key] = std::move(*converted);
        }
        return object;
    }
    if (value.is_array()) {
        nlohmann::json array = nlohmann::json::array();
        for (std::size_t index = 0; index < value.size(); ++index) {
            auto converted = normalised(value[index], path + "[" + std::to_string(index) + "]");
            if (!converted) {
                return converted;
            }
            array.push_back(std::move(*converted));
        }
        return array;
    }
    return value;
}

// The compact, sorted text of an already normalised value; nlohmann's object
// is a std::map, so keys come out in byte order ("startReason" before
// "startedDate"), and it never escapes "/".
Expected<std::string, ServiceError> compactText(const nlohmann::json& value, std::string_view notTextSentence) {
    try {
        return value.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::type_error& error) {
        if (error.id == 316) {  // a string that is not well-formed UTF-8
            return unexpected(ServiceError::message(std::string(notTextSentence)));
        }
        return unexpected(ServiceError::message(error.what()));
    }
}

}  // namespace

nlohmann::json reportNumber(double number) {
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < exactIntegerLimit) {
        return static_cast<std::int64_t>(number);
    }
    return number;
}

Expected<nlohmann::json, std::string> reportJSONValue(const nlohmann::json& report) {
    return normalised(report, "");
}

Expected<std::string, ServiceError> reportJSONText(const nlohmann::json& report, std::string_view notTextSentence) {
    auto value = reportJSONValue(report);
    if (!value) {
        return unexpected(ServiceError::message(std::move(value).error()));
    }
    return compactText(*value, notTextSentence);
}

Expected<ToolResult, ToolFailure> reportToolResult(const nlohmann::json& report, std::string_view notTextSentence) {
    auto value = reportJSONValue(report);
    if (!value) {
        return unexpected(ToolFailure::report(ServiceError::message(std::move(value).error())));
    }
    auto text = compactText(*value, notTextSentence);
    if (!text) {
        return unexpected(ToolFailure::report(std::move(text).error()));
    }
    return ToolResult::success(std::move(*text), std::move(*value));
}

}  // namespace orvanta
