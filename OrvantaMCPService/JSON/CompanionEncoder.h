#pragma once
// Writes a companion value straight to its wire text, with no JSON tree:
// keys in declaration order, compact, "/" written "\/", dates as seconds
// since 2001-01-01, whole doubles below 2^53 as integers.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "OrvantaMCPService/Records/CodingError.h"
#include "OrvantaMCPService/Records/CompanionSchema.h"
#include "OrvantaMCPService/Records/RawValue.h"
#include "platform/Date.h"
#include "platform/URL.h"
#include "platform/json/JSONText.h"

namespace orvanta::companion {

// The failure that unwinds a write; the path is collected as it travels out,
// so a write that succeeds keeps no path at all.
struct CodingFailure {
    CodingError error;
};

class Encoder {
public:
    template <class T>
    void write(const T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (!text(value)) {
                fail(CodingError::Kind::invalidValue, "The text is not valid UTF-8.");
            }
        } else if constexpr (std::is_same_v<T, bool>) {
            out_ += value ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            char digits[24];
            const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
            out_.append(digits, written.ptr);
        } else if constexpr (std::is_same_v<T, double>) {
            number(value);
        } else if constexpr (std::is_same_v<T, Date>) {
            number(value.secondsSinceReferenceDate);
        } else if constexpr (std::is_same_v<T, platform::URL>) {
            text(value.absoluteString());  // only URL characters: plain ASCII
        } else if constexpr (RawValueEnum<T>) {
            text(rawValue(value));
        } else if constexpr (IsVector<T>::value) {
            out_ += '[';
            for (std::size_t index = 0; index < value.size(); ++index) {
                out_ += index == 0 ? "" : ",";
                inside(index, value[index]);
            }
            out_ += ']';
        } else if constexpr (Record<T>) {
            writeFields(value);
        } else {
            static_assert(CaseEnum<T>, "no JSON form for this type");
            static_assert(Cases<T>::names.size() == std::variant_size_v<decltype(value.value)>);
            const std::string_view name = caseNameOf(value);
            out_ += "{\"";
            out_ += name;
            out_ += "\":";
            std::visit([&](const auto& caseValue) { inside(name, caseValue, &Encoder::writeFields); }, value.value);
            out_ += '}';
        }
    }

    [[nodiscard]] std::string take() && { return std::move(out_); }

private:
    template <class T>
    void writeFields(const T& value) {
        out_ += '{';
        bool first = true;
        forEachField(value, [&](const auto& field, const auto& member) {
            if constexpr (IsOptional<std::remove_cvref_t<decltype(member)>>::value) {
                if (member) {
                    writeField(field.key, *member, first);  // absent values leave no key, never a null
                }
            } else {
                writeField(field.key, member, first);
            }
        });
        out_ += '}';
    }

    template <class M>
    void writeField(std::string_view key, const M& member, bool& first) {
        out_ += first ? "\"" : ",\"";
        first = false;
        out_ += key;  // keys are plain identifiers: nothing to escape
        out_ += "\":";
        inside(key, member);
    }

    [[noreturn]] static void fail(CodingError::Kind kind, std::string description) {
        throw CodingFailure{CodingError{kind, {}, std::move(description)}};
    }

    // Writes `value` under `key` (a name or an index) of the path.
    template <class Key, class T>
    void inside(const Key& key, const T& value, void (Encoder::*how)(const T&) = &Encoder::write<T>) {
        try {
            (this->*how)(value);
        } catch (CodingFailure& failure) {
            auto& path = failure.error.path;
            if constexpr (std::is_integral_v<Key>) {
                path.insert(path.begin(), std::to_string(key));
            } else {
                path.insert(path.begin(), std::string(key));
            }
            throw;
        }
    }

    // False when the text is not UTF-8: the writer checks as it goes.
    bool text(std::string_view value) { return platform::appendJSONString(out_, value, platform::Slash::escaped); }

    void number(double value) {
        if (!std::isfinite(value)) {
            fail(CodingError::Kind::invalidValue,
                 "Unable to encode the number " + std::to_string(value) + " directly in JSON.");
        }
        platform::appendJSONNumber(out_, value);
    }

    std::string out_;
};

}  // namespace orvanta::companion
