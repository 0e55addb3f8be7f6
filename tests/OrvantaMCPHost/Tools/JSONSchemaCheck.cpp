/*
 * Validates a JSON value against a schema, collecting every violation with a path rather than
 * stopping at the first. schemaViolations seeds a Checker with the root path "$" and the
 * declaredOnly flag. Checker::check walks schema and value together, recursing into object members
 * with ".key" and array elements with "[index]", so paths read like $.apps[0].id. isDateTime
 * supplies the calendar check behind the date-time format.
 */
#include "JSONSchemaCheck.h"

#include <regex>
#include <set>

namespace orvanta::testing {
namespace {

// Unknown type names match nothing, so a misspelt type shows up as a type violation. "integer"
// requires a stored integer, so 2.0 counts as a number but not as an integer.
bool hasType(const nlohmann::json& value, const std::string& type) {
    if (type == "object") return value.is_object();
    if (type == "array") return value.is_array();
    if (type == "string") return value.is_string();
    if (type == "boolean") return value.is_boolean();
    if (type == "integer") return value.is_number_integer();
    if (type == "number") return value.is_number();
    if (type == "null") return value.is_null();
    return false;
}

struct Checker {
    // When true, any object member without a properties entry is reported, even where
    // additionalProperties would allow it.
    bool declaredOnly = false;
    std::vector<std::string> violations;

    void check(const nlohmann::json& schema, const nlohmann::json& value, const std::string& path);
};

void Checker::check(const nlohmann::json& schema, const nlohmann::json& value, const std::string& path) {
    // default and description are accepted but never checked. Any keyword outside this set is
    // reported, but checking goes on.
    static const std::set<std::string> known{"type",    "properties", "required", "items",   "enum",
                                             "minimum", "format",     "default",  "description",
                                             "additionalProperties"};
    // A schema that isn't an object can't be read further, so checking stops at this node.
    if (!schema.is_object()) {
        violations.push_back(path + ": schema is not an object");
        return;
    }
    for (const auto& [keyword, argument] : schema.items()) {
        if (!known.contains(keyword)) {
            violations.push_back(path + ": unsupported keyword " + keyword);
        }
    }
    // A type mismatch ends this node, so the enum, minimum and member checks add no noise about a
    // value of the wrong kind.
    if (auto type = schema.find("type"); type != schema.end() && !hasType(value, type->get<std::string>())) {
        violations.push_back(path + ": " + value.dump() + " is not of type " + type->get<std::string>());
        return;
    }
    if (auto values = schema.find("enum"); values != schema.end()) {
        bool listed = false;
        for (const auto& candidate : *values) {
            listed = listed || candidate == value;
        }
        if (!listed) {
            violations.push_back(path + ": " + value.dump() + " is not in the enum");
        }
    }
    // The minimum is inclusive and compared as doubles; values that aren't numbers skip it.
    if (auto minimum = schema.find("minimum"); minimum != schema.end() && value.is_number() &&
                                               value.get<double>() < minimum->get<double>()) {
        violations.push_back(path + ": below the minimum");
    }
    // Only date-time is understood; any other format on a string value is itself reported.
    if (auto format = schema.find("format"); format != schema.end() && value.is_string()) {
        if (*format != "date-time") {
            violations.push_back(path + ": unsupported format " + format->dump());
        } else if (!isDateTime(value.get<std::string>())) {
            violations.push_back(path + ": " + value.dump() + " is not a date-time");
        }
    }
    if (value.is_object()) {
        // Required names are checked only when the value is an object, and each missing name is
        // its own violation.
        if (auto required = schema.find("required"); required != schema.end()) {
            for (const auto& key : *required) {
                if (!value.contains(key.get<std::string>())) {
                    violations.push_back(path + ": missing required " + key.get<std::string>());
                }
            }
        }
        const auto properties = schema.value("properties", nlohmann::json::object());
        for (const auto& [key, member] : value.items()) {
            if (auto property = properties.find(key); property != properties.end()) {
                check(*property, member, path + "." + key);
            } else if (declaredOnly || schema.value("additionalProperties", true) == false) {
                violations.push_back(path + ": unexpected property " + key);
            }
        }
    }
    if (value.is_array()) {
        // A single items schema applies to every element.
        if (auto items = schema.find("items"); items != schema.end()) {
            for (std::size_t index = 0; index < value.size(); ++index) {
                check(*items, value[index], path + "[" + std::to_string(index) + "]");
            }
        }
    }
}

}  // namespace

bool isDateTime(const std::string& text) {
    // Allows fractional seconds, either a Z or a ±hh:mm offset, and a lower-case t or z.
    static const std::regex form(R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(\.\d+)?([Zz]|[+-]\d{2}:\d{2})$)");
    std::smatch match;
    if (!std::regex_match(text, match, form)) {
        return false;
    }
    const int year = std::stoi(match[1]);
    const int month = std::stoi(match[2]);
    const int day = std::stoi(match[3]);
    // Gregorian leap rule: 2024 and 2000 are leap years and 1900 is not, so 1900-02-29 is refused.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int daysInMonth[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Seconds may reach 60 to admit a leap second; hours stop at 23 and minutes at 59.
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth[month - 1] && std::stoi(match[4]) <= 23 &&
           std::stoi(match[5]) <= 59 && std::stoi(match[6]) <= 60;
}

std::vector<std::string> schemaViolations(const nlohmann::json& schema, const nlohmann::json& value,
                                          bool declaredOnly) {
    Checker checker{declaredOnly, {}};
    checker.check(schema, value, "$");
    return checker.violations;
}

}  // namespace orvanta::testing
