#pragma once
// The output JSON Schema of a described record (RecordDescription.h): an
// object with a property per field, its required list the fields that are
// always present, in declaration order. A field's sentence describes its
// property (for a nested record or a list, the object or the array itself);
// text holding a date has the "date-time" format; an enumeration lists its
// raw texts in declaration order.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "OrvantaMCPHost/Tools/ToolDefinition.h"
#include "OrvantaMCPService/Records/CompanionSchema.h"  // the companion records reports carry unchanged
#include "OrvantaMCPService/Records/RawValue.h"
#include "OrvantaMCPService/Records/RecordDescription.h"
#include "platform/Date.h"

namespace orvanta::schema {

template <Described T>
[[nodiscard]] nlohmann::json outputSchema(std::string_view description = {});

template <class M>
[[nodiscard]] nlohmann::json valueSchema(std::string_view description, FieldFormat format) {
    if constexpr (IsOptional<M>::value) {
        return valueSchema<typename M::value_type>(description, format);
    } else if constexpr (std::is_same_v<M, std::string>) {
        return format == FieldFormat::dateTime ? dateTime(description) : typed("string", description);
    } else if constexpr (std::is_same_v<M, Date>) {
        return dateTime(description);
    } else if constexpr (std::is_same_v<M, bool>) {
        return typed("boolean", description);
    } else if constexpr (std::is_same_v<M, std::int64_t>) {
        return typed("integer", description);
    } else if constexpr (std::is_same_v<M, double>) {
        return typed("number", description);
    } else if constexpr (RawValueEnum<M>) {
        return stringEnum(rawValues<M>(), description);
    } else if constexpr (IsVector<M>::value) {
        return array(valueSchema<typename M::value_type>({}, FieldFormat::plain), description);
    } else {
        return outputSchema<M>(description);
    }
}

template <Described T>
nlohmann::json outputSchema(std::string_view description) {
    nlohmann::json properties = nlohmann::json::object();
    std::vector<std::string> required;
    forEachFieldOf<T>([&](const auto& field) {
        using Member = typename std::remove_cvref_t<decltype(field)>::MemberType;
        properties[std::string(field.key)] = valueSchema<Member>(field.description, field.format);
        if constexpr (!IsOptional<Member>::value) {
            required.emplace_back(field.key);
        }
    });
    return object(std::move(properties), required, description);
}

}  // namespace orvanta::schema
