/*
 * Parses the text into an nlohmann tree, then decodes that tree into T, reporting either stage's
 * failure as a CodingError. treeDecodeMessage runs nlohmann's SAX parser with a TreeBuilder, which
 * keeps a stack of pointers to the containers still open and the slot the last key made. If the
 * parse fails, the result is a dataCorrupted error with an empty path. Otherwise a fresh Walk
 * turns the root into T, picking each branch at compile time from T. Walk pushes each key or index
 * onto path_ as it descends and throws Failure at the first mismatch, which treeDecodeMessage
 * catches and returns as unexpected.
 */
#pragma once
// The reference the companion decoder is held to: the whole document parsed
// into a tree first (so malformed text anywhere is the failure), exact whole
// literals held as integers, then a walk over the tree that checks every kind
// and unwinds at the first failure, the fields of a record in declaration
// order. Slow and plain on purpose; the product reads straight from the text.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "OrvantaMCPService/Records/CodingError.h"
#include "OrvantaMCPService/Records/CompanionSchema.h"
#include "OrvantaMCPService/Records/RawValue.h"
#include "platform/Date.h"
#include "platform/Expected.h"
#include "platform/URL.h"
#include "platform/json/WholeNumber.h"

namespace orvanta::testing {

namespace companiontree {

// Thrown by Walk::fail and caught only in treeDecodeMessage, so a failure at any depth unwinds the
// whole walk at once.
struct Failure {
    CodingError error;
};

// Builds the tree as nlohmann's parser does, except that a float literal
// that is exactly a whole number in 64 bits becomes that integer.
class TreeBuilder {
public:
    using json = nlohmann::json;

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(json::number_integer_t value) { return put(value); }
    bool number_unsigned(json::number_unsigned_t value) { return put(value); }
    // Any other float literal keeps nlohmann's double: "2.5" stays a float, so a later
    // std::int64_t decode rejects it.
    bool number_float(json::number_float_t value, const json::string_t& literal) {
        if (const auto whole = platform::exactIntegerLiteral(literal)) {
            return put(*whole);
        }
        return put(value);
    }
    bool string(json::string_t& value) { return put(std::move(value)); }
    bool binary(json::binary_t& value) { return put(json::binary(std::move(value))); }
    bool start_object(std::size_t /*elements*/) { return open(json::object()); }
    // operator[] inserts a null member, and member_ points at it until the next value fills it;
    // the parser always sends a key before each member value.
    bool key(json::string_t& name) {
        member_ = &(*open_.back())[name];  // a repeated key keeps its last value
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t /*elements*/) { return open(json::array()); }
    bool end_array() { return close(); }
    // Returning false stops sax_parse, which then returns false, and treeDecodeMessage reads
    // error_.
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const json::exception& error) {
        error_ = error.what();
        return false;
    }

    json root;
    std::string error_;

private:
    template <class V>
    json* place(V&& value) {
        // With no container open, the value is the whole document.
        if (open_.empty()) {
            root = json(std::forward<V>(value));
            return &root;
        }
        // Array elements are appended; an object's value goes into the slot that key() prepared.
        if (open_.back()->is_array()) {
            open_.back()->emplace_back(std::forward<V>(value));
            return &open_.back()->back();
        }
        *member_ = json(std::forward<V>(value));
        return member_;
    }
    template <class V>
    bool put(V&& value) {
        place(std::forward<V>(value));
        return true;
    }
    // The empty container is placed first and its address pushed, so the values that follow nest
    // inside it until the matching close().
    bool open(json container) {
        open_.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    // Only the innermost open container grows, and an inner pointer is popped before its parent
    // array appends again, so every pointer here stays valid.
    std::vector<json*> open_;
    json* member_ = nullptr;
};

// All three numeric storage kinds read "a number", so a message never says whether a literal was
// stored as integer or float.
inline std::string kindName(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a text";
    case nlohmann::json::value_t::boolean: return "a Boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "a number";
    default: return "an unreadable value";
    }
}

// double and Date both expect "a number", but std::int64_t says "a whole number"; anything not
// listed, meaning records and case enums, expects "an object".
template <class T>
std::string expectedKindName() {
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

class Walk {
public:
    template <class T>
    T decode(const nlohmann::json& json) {
        // Null is checked before the kind, so null gives valueNotFound rather than typeMismatch
        // for every T.
        if (json.is_null()) {
            fail(CodingError::Kind::valueNotFound, "Expected " + expectedKindName<T>() + " but found null instead.");
        }
        if constexpr (std::is_same_v<T, std::string>) {
            requireKind<T>(json.is_string(), json);
            return json.get_ref<const std::string&>();
        } else if constexpr (std::is_same_v<T, bool>) {
            requireKind<T>(json.is_boolean(), json);
            return json.get<bool>();
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            requireKind<T>(json.is_number(), json);
            // Every exact whole literal is an integer in this tree: a float never is.
            const auto whole = json.is_number_float() ? std::nullopt : platform::exactInt64(json);
            if (!whole) {
                fail(CodingError::Kind::dataCorrupted,
                     "The number " + json.dump() + " is not a whole number that fits in 64 bits.");
            }
            return *whole;
        } else if constexpr (std::is_same_v<T, double>) {
            requireKind<T>(json.is_number(), json);
            return json.get<double>();
        } else if constexpr (std::is_same_v<T, Date>) {
            requireKind<T>(json.is_number(), json);
            return Date{json.get<double>()};
        } else if constexpr (std::is_same_v<T, platform::URL>) {
            requireKind<T>(json.is_string(), json);
            auto url = platform::URL::parse(json.get_ref<const std::string&>());
            if (!url) {
                fail(CodingError::Kind::dataCorrupted, "Invalid URL string.");
            }
            return *std::move(url);
        } else if constexpr (RawValueEnum<T>) {
            requireKind<T>(json.is_string(), json);
            return rawCase<T>(json.get_ref<const std::string&>());
        } else if constexpr (IsVector<T>::value) {
            requireKind<T>(json.is_array(), json);
            // Each index is pushed as text, so a failure in the third element has a path ending in
            // "2".
            T result;
            for (std::size_t index = 0; index < json.size(); ++index) {
                path_.push_back(std::to_string(index));
                result.push_back(decode<typename T::value_type>(json[index]));
                path_.pop_back();
            }
            return result;
        } else if constexpr (Described<T>) {
            requireKind<T>(json.is_object(), json);
            // Fields are filled through forEachField; the first failing field throws, so later
            // fields are never read.
            T result{};
            forEachField(result, [&](const auto& field, auto& member) { decodeField(json, field.key, member); });
            return result;
        } else {
            static_assert(companion::CaseEnum<T>, "no JSON form for this type");
            requireKind<T>(json.is_object(), json);
            return decodeCase<T>(json, std::make_index_sequence<std::variant_size_v<decltype(T::value)>>{});
        }
    }

private:
    [[noreturn]] void fail(CodingError::Kind kind, std::string description) const {
        throw Failure{CodingError{kind, path_, std::move(description)}};
    }

    template <class T>
    void requireKind(bool matches, const nlohmann::json& json) const {
        if (!matches) {
            fail(CodingError::Kind::typeMismatch,
                 "Expected " + expectedKindName<T>() + " but found " + kindName(json) + " instead.");
        }
    }

    template <class E>
    E rawCase(const std::string& text) const {
        if (auto value = caseFromRawValue<E>(text)) {
            return *value;
        }
        // Lists every raw value from RawValueTable in table order, for example "expected one of a,
        // b.".
        std::string known;
        for (const auto& entry : RawValueTable<E>::entries) {
            known += (known.empty() ? "" : ", ") + std::string(entry.second);
        }
        fail(CodingError::Kind::dataCorrupted, "Cannot read the value \"" + text + "\": expected one of " + known + ".");
    }

    // Exactly one key must name a case; other keys are ignored.
    template <class T, std::size_t... I>
    T decodeCase(const nlohmann::json& json, std::index_sequence<I...> /*cases*/) {
        std::optional<std::size_t> found;
        std::size_t count = 0;
        // Counts how many case names are present as keys; both zero and two matches fail, with the
        // path still at the enclosing object.
        for (std::size_t index = 0; index < companion::Cases<T>::names.size(); ++index) {
            if (json.contains(companion::Cases<T>::names[index])) {
                found = index;
                ++count;
            }
        }
        if (count != 1) {
            fail(CodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
        }
        const std::string name(companion::Cases<T>::names[*found]);
        // The case name is pushed before its value is checked, so null or wrong-kind errors name
        // it.
        path_.push_back(name);
        const auto& values = json.at(name);
        if (values.is_null()) {
            fail(CodingError::Kind::valueNotFound, "Expected an object but found null instead.");
        }
        if (!values.is_object()) {
            fail(CodingError::Kind::typeMismatch, "Expected an object but found " + kindName(values) + " instead.");
        }
        // The fold emplaces only the alternative whose index equals *found; || stops after the
        // first true.
        T result{};
        (void)((*found == I ? (result.value.template emplace<I>(decodeCaseValues<std::variant_alternative_t<I, decltype(T::value)>>(values)),
                               true)
                            : false) ||
               ...);
        // Reached only on success: fail copies path_ when it throws, and the Walk is then
        // discarded, so the path is never restored on failure.
        path_.pop_back();
        return result;
    }

    template <class C>
    C decodeCaseValues(const nlohmann::json& json) {
        C result{};
        forEachField(result, [&](const auto& field, auto& member) { decodeField(json, field.key, member); });
        return result;
    }

    template <class M>
    void decodeField(const nlohmann::json& object, std::string_view key, M& member) {
        const std::string name(key);
        const auto found = object.find(name);
        // An optional that is missing or null becomes nullopt without touching path_.
        if constexpr (IsOptional<M>::value) {
            // Missing and null both mean absent.
            if (found == object.end() || found->is_null()) {
                member = std::nullopt;
                return;
            }
            path_.push_back(name);
            member = decode<typename M::value_type>(*found);
            path_.pop_back();
        } else {
            // The key is pushed before the presence check, so a keyNotFound path ends with the
            // missing key itself.
            path_.push_back(name);
            if (found == object.end()) {
                fail(CodingError::Kind::keyNotFound, "No value associated with key \"" + name + "\".");
            }
            member = decode<M>(*found);
            path_.pop_back();
        }
    }

    // Keys and indices from the root down to the value being decoded; copied into each
    // CodingError.
    std::vector<std::string> path_;
};

}  // namespace companiontree

// The value `text` holds, or the failure the companion decoder must give.
template <class T>
[[nodiscard]] Expected<T, CodingError> treeDecodeMessage(std::string_view text) {
    companiontree::TreeBuilder builder;
    std::string malformed;
    try {
        // The parser can report through parse_error or throw; both end in the same dataCorrupted
        // message.
        if (!nlohmann::json::sax_parse(text, &builder)) {
            malformed = builder.error_;
        }
    } catch (const nlohmann::json::exception& error) {
        malformed = error.what();
    }
    if (!malformed.empty()) {
        return unexpected(CodingError{CodingError::Kind::dataCorrupted, {}, "The given data was not valid JSON: " + malformed});
    }
    try {
        // A fresh Walk per call, so path_ starts empty.
        companiontree::Walk walk;
        return walk.decode<T>(builder.root);
    } catch (const companiontree::Failure& failure) {
        return unexpected(failure.error);
    }
}

}  // namespace orvanta::testing
