/*
 * Encodes a companion value into nlohmann::ordered_json by choosing a branch from its C++ type at
 * compile time, covering the same kinds the decoder reads. Records and case bodies are written
 * field by field in schema order, which the ordered tree keeps as key order, and arrays are
 * written element by element. Each key or index is held on the CodingPath while it is written.
 * Failures for invalid text or non-finite numbers throw through that path.
 */
#pragma once
// Writes a companion value as a JSON tree, keys in declaration order.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "OrvantaMCPService/CodingPath.h"
#include "OrvantaMCPService/CompanionSchema.h"
#include "OrvantaMCPService/RawValue.h"
#include "platform/Date.h"
#include "platform/URL.h"

namespace orvanta::companion {

[[nodiscard]] bool isValidUTF8(std::string_view text);

// A finite double as JSON; integral values below 2^53 become integers so
// that 675.0 is written 675.
[[nodiscard]] std::optional<nlohmann::ordered_json> jsonNumber(double value);

class Encoder {
public:
    template <class T>
    nlohmann::ordered_json encode(const T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            // Invalid UTF-8 fails here, with the path to the field, before the text enters the
            // tree.
            if (!isValidUTF8(value)) {
                path_.fail(CodingError::Kind::invalidValue, "The text is not valid UTF-8.");
            }
            return value;
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t>) {
            return value;
        } else if constexpr (std::is_same_v<T, double>) {
            return number(value);
        } else if constexpr (std::is_same_v<T, Date>) {
            // A date is written as its seconds since the reference date, under the same finiteness
            // rule as a double.
            return number(value.secondsSinceReferenceDate);
        } else if constexpr (std::is_same_v<T, platform::URL>) {
            return value.absoluteString();  // only URL characters: plain ASCII
        } else if constexpr (RawValueEnum<T>) {
            return std::string(rawValue(value));
        } else if constexpr (IsVector<T>::value) {
            auto array = nlohmann::ordered_json::array();
            for (std::size_t index = 0; index < value.size(); ++index) {
                auto scope = path_.enter(std::to_string(index));
                array.push_back(encode(value[index]));
            }
            return array;
        } else if constexpr (Record<T>) {
            auto object = nlohmann::ordered_json::object();
            encodeFields(value, object);
            return object;
        } else {
            static_assert(CaseEnum<T>, "no JSON form for this type");
            // Checks at compile time that the case-name table and the variant's alternatives have
            // the same count.
            static_assert(Cases<T>::names.size() == std::variant_size_v<decltype(value.value)>);
            auto object = nlohmann::ordered_json::object();
            // The case is written as one key, its name, over an object of its fields; a case
            // without fields becomes an empty object.
            const std::string name(caseNameOf(value));
            auto scope = path_.enter(name);
            auto caseObject = nlohmann::ordered_json::object();
            std::visit([&](const auto& caseValue) { encodeFields(caseValue, caseObject); }, value.value);
            object[name] = std::move(caseObject);
            return object;
        }
    }

private:
    template <class T>
    void encodeFields(const T& value, nlohmann::ordered_json& object) {
        // Fields go in Schema<T>::fields order, which becomes the key order of the ordered object.
        std::apply([&](const auto&... field) { (encodeField(value.*(field.member), field.key, object), ...); },
                   Schema<T>::fields);
    }

    template <class M>
    void encodeField(const M& member, std::string_view key, nlohmann::ordered_json& object) {
        const std::string name(key);
        if constexpr (IsOptional<M>::value) {
            if (!member) {
                return;  // absent values leave no key, never a null
            }
            auto scope = path_.enter(name);
            object[name] = encode(*member);
        } else {
            auto scope = path_.enter(name);
            object[name] = encode(member);
        }
    }

    nlohmann::ordered_json number(double value) {
        // jsonNumber is empty for NaN or infinity, and returns 675.0 as the integer 675.
        auto result = jsonNumber(value);
        if (!result) {
            path_.fail(CodingError::Kind::invalidValue,
                       "Unable to encode the number " + std::to_string(value) + " directly in JSON.");
        }
        return *std::move(result);
    }

    CodingPath path_;
};

}  // namespace orvanta::companion
