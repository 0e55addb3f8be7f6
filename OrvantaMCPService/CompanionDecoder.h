/*
 * Decodes a companion value from an nlohmann::json tree by choosing a branch from its C++ type at
 * compile time. Strings, Booleans, 64-bit integers, doubles, dates, URLs, raw-value enums,
 * vectors, records and case enums each get a branch that checks the JSON kind before reading.
 * Records and case bodies are read field by field from their schemas, and arrays element by
 * element. Each key or index is pushed on the path, so a failure names where it happened. A
 * failure throws through CodingPath and ends the whole decode.
 */
#pragma once
// Reads a companion value from a JSON tree, strictly: every kind is checked
// explicitly (nlohmann's own conversions would turn 42.5 into 42 and true
// into 1), and any failure unwinds the whole document.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "OrvantaMCPService/CodingPath.h"
#include "OrvantaMCPService/CompanionSchema.h"
#include "OrvantaMCPService/RawValue.h"
#include "platform/Date.h"
#include "platform/URL.h"
#include "platform/json/WholeNumber.h"

namespace orvanta::companion {

// "a text", "a number", ... for failure descriptions.
[[nodiscard]] std::string jsonKindName(const nlohmann::json& json);

using platform::exactInt64;

// The noun for T in failure messages: dates count as numbers, URLs and raw-value enums as text,
// and anything that is not a listed scalar or a vector as an object.
template <class T>
[[nodiscard]] std::string expectedKindName() {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, platform::URL> || RawValueEnum<T>) {
        return "a text";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "a Boolean";
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return "a whole number";
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, Date>) {
        return "a number";
    } else if constexpr (IsVector<T>::value) {
        return "an array";
    } else {
        return "an object";
    }
}

// Where a tree came from. A tree parsed by parseWireText already holds every
// exact whole-number literal as an integer, so a float in it is never whole,
// however it rounded; a tree built in code only has its doubles to go by.
enum class NumberOrigin { builtInCode, wireText };

// Holds the path for one walk; how numbers are read depends on where the tree came from, which is
// set at construction.
class Decoder {
public:
    explicit Decoder(NumberOrigin origin = NumberOrigin::builtInCode) : origin_(origin) {}

    template <class T>
    T decode(const nlohmann::json& json) {
        // Null is caught before any kind check, so it fails as valueNotFound, for example
        // "Expected a whole number but found null instead.", rather than as a type mismatch.
        if (json.is_null()) {
            path_.fail(CodingError::Kind::valueNotFound,
                       "Expected " + expectedKindName<T>() + " but found null instead.");
        }
        if constexpr (std::is_same_v<T, std::string>) {
            requireKind<T>(json.is_string(), json);
            return json.get_ref<const std::string&>();
        } else if constexpr (std::is_same_v<T, bool>) {
            requireKind<T>(json.is_boolean(), json);
            return json.get<bool>();
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            requireKind<T>(json.is_number(), json);
            // From wire text, any float is refused without conversion: 42.5 there gives "The
            // number 42.5 is not a whole number that fits in 64 bits." A tree built in code lets
            // exactInt64 judge the value, since a double there may be whole.
            const bool floatMayBeWhole = origin_ == NumberOrigin::builtInCode || !json.is_number_float();
            auto whole = floatMayBeWhole ? exactInt64(json) : std::nullopt;
            if (!whole) {
                path_.fail(CodingError::Kind::dataCorrupted,
                           "The number " + json.dump() + " is not a whole number that fits in 64 bits.");
            }
            return *whole;
        } else if constexpr (std::is_same_v<T, double>) {
            requireKind<T>(json.is_number(), json);
            // Any number kind is accepted, and integers are converted to double.
            return json.get<double>();
        } else if constexpr (std::is_same_v<T, Date>) {
            requireKind<T>(json.is_number(), json);
            // A date is a plain number of seconds, the form the encoder writes.
            return Date{json.get<double>()};
        } else if constexpr (std::is_same_v<T, platform::URL>) {
            requireKind<T>(json.is_string(), json);
            auto url = platform::URL::parse(json.get_ref<const std::string&>());
            if (!url) {
                path_.fail(CodingError::Kind::dataCorrupted, "Invalid URL string.");
            }
            return *std::move(url);
        } else if constexpr (RawValueEnum<T>) {
            requireKind<T>(json.is_string(), json);
            return rawCase<T>(json.get_ref<const std::string&>());
        } else if constexpr (IsVector<T>::value) {
            requireKind<T>(json.is_array(), json);
            T result;
            // Each index is on the path while its element decodes, so a bad third element reports
            // the key "2".
            result.reserve(json.size());
            for (std::size_t index = 0; index < json.size(); ++index) {
                auto scope = path_.enter(std::to_string(index));
                result.push_back(decode<typename T::value_type>(json[index]));
            }
            return result;
        } else if constexpr (Record<T>) {
            requireKind<T>(json.is_object(), json);
            // The record is value-initialised first; decodeFields then sets every schema field.
            T result{};
            decodeFields(json, result);
            return result;
        } else {
            static_assert(CaseEnum<T>, "no JSON form for this type");
            requireKind<T>(json.is_object(), json);
            return decodeCase<T>(json, std::make_index_sequence<std::variant_size_v<decltype(T::value)>>{});
        }
    }

private:
    template <class T>
    void requireKind(bool matches, const nlohmann::json& json) {
        if (!matches) {
            path_.fail(CodingError::Kind::typeMismatch,
                       "Expected " + expectedKindName<T>() + " but found " + jsonKindName(json) + " instead.");
        }
    }

    template <class E>
    E rawCase(const std::string& text) {
        // Unknown text fails with a list of every raw value in table order, joined by ", ".
        if (auto value = caseFromRawValue<E>(text)) {
            return *value;
        }
        std::string known;
        for (const auto& entry : RawValueTable<E>::entries) {
            known += (known.empty() ? "" : ", ") + std::string(entry.second);
        }
        path_.fail(CodingError::Kind::dataCorrupted,
                   "Cannot read the value \"" + text + "\": expected one of " + known + ".");
    }

    // Exactly one key must name a case; other keys are ignored.
    template <class T, std::size_t... I>
    T decodeCase(const nlohmann::json& json, std::index_sequence<I...>) {
        // Counts how many case names appear as keys. Zero and two both fail, and found is read
        // only after that check.
        std::optional<std::size_t> found;
        std::size_t count = 0;
        for (std::size_t index = 0; index < Cases<T>::names.size(); ++index) {
            if (json.contains(Cases<T>::names[index])) {
                found = index;
                ++count;
            }
        }
        if (count != 1) {
            path_.fail(CodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
        }
        const std::string name(Cases<T>::names[*found]);
        auto scope = path_.enter(name);
        const auto& caseJSON = json.at(name);
        // The case key is already on the path. Its body must be a non-null object, and requireKind
        // with nlohmann::json reports the expected kind as "an object".
        if (caseJSON.is_null()) {
            path_.fail(CodingError::Kind::valueNotFound, "Expected an object but found null instead.");
        }
        requireKind<nlohmann::json>(caseJSON.is_object(), caseJSON);
        // The fold visits each alternative index and emplaces only the one equal to found; ||
        // stops after that match.
        T result{};
        (void)((*found == I ? (result.value.template emplace<I>(decodeCaseValues<std::variant_alternative_t<I, decltype(T::value)>>(caseJSON)),
                               true)
                            : false) ||
               ...);
        return result;
    }

    template <class C>
    C decodeCaseValues(const nlohmann::json& json) {
        C result{};
        decodeFields(json, result);
        return result;
    }

    template <class T>
    void decodeFields(const nlohmann::json& object, T& result) {
        // Reads every field named in T's schema, each by its key.
        forEachField(result, [&](const auto& field, auto& member) { decodeField(object, field.key, member); });
    }

    template <class M>
    void decodeField(const nlohmann::json& object, std::string_view key, M& member) {
        const std::string name(key);
        const auto found = object.find(name);
        if constexpr (IsOptional<M>::value) {
            // Missing and null both mean absent; any other value must have the right kind.
            if (found == object.end() || found->is_null()) {
                member = std::nullopt;
                return;
            }
            // Only a present value enters the path, so any failure inside an optional field names
            // its key.
            auto scope = path_.enter(name);
            member = decode<typename M::value_type>(*found);
        } else {
            // The key is entered before the lookup, so a missing required key appears at the end
            // of the failure's path.
            auto scope = path_.enter(name);
            if (found == object.end()) {
                path_.fail(CodingError::Kind::keyNotFound, "No value associated with key \"" + name + "\".");
            }
            member = decode<M>(*found);
        }
    }

    // Chosen once at construction and used only for 64-bit integers.
    NumberOrigin origin_;
    CodingPath path_;
};

}  // namespace orvanta::companion
