/*
 * Builds the one-line description of any companion value by dispatching on its static type.
 * DescriptionWriter::write picks a branch per type, recursing into optionals, vectors, record
 * fields and case values, and appends everything to one string; descriptionText wraps a fresh
 * writer for a single call.
 */
#pragma once
// The description text of a companion value: how a message or error is
// written inside a sentence, e.g. `httpEndpoint(port: 8723, didFallBack: false)`
// or `runs(OrvantaMCPService.ServiceBuildRunList(runs: [], failures: []))`.
// An absent optional reads `nil`, a raw-value case its raw text, a date
// `2025-01-01 00:00:00 +0000`. Writing never fails.

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "OrvantaMCPService/Records/CompanionSchema.h"
#include "OrvantaMCPService/Records/RawValue.h"
#include "platform/Date.h"

namespace orvanta::companion {

[[nodiscard]] std::string quotedText(std::string_view text);
[[nodiscard]] std::string numberText(double value);
[[nodiscard]] std::string dateText(Date date);

inline constexpr std::string_view moduleName = "OrvantaMCPService";

class DescriptionWriter {
public:
    // Branches are tried in order and match only these exact types: a std::int64_t is written, but
    // an int or float member falls through to the static_assert and fails to compile.
    template <class T>
    void write(const T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            text_ += quotedText(value);
        } else if constexpr (std::is_same_v<T, bool>) {
            text_ += value ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            text_ += std::to_string(value);
        } else if constexpr (std::is_same_v<T, double>) {
            text_ += numberText(value);
        } else if constexpr (std::is_same_v<T, Date>) {
            text_ += dateText(value);
        } else if constexpr (RawValueEnum<T>) {
            text_ += rawValue(value);
        } else if constexpr (IsOptional<T>::value) {
            if (value) {
                write(*value);
            } else {
                text_ += "nil";
            }
        } else if constexpr (IsVector<T>::value) {
            // Elements are separated by a comma and a space, e.g. [1, 2]; an empty vector gives
            // [].
            text_ += '[';
            for (std::size_t index = 0; index < value.size(); ++index) {
                text_ += index == 0 ? "" : ", ";
                write(value[index]);
            }
            text_ += ']';
        } else if constexpr (Record<T>) {
            // Module, type name, then fields, e.g. OrvantaMCPService.ServiceRemoteError(message:
            // ...).
            text_ += moduleName;
            text_ += '.';
            text_ += RecordDescription<T>::typeName;
            writeFields(value, true);
        } else {
            static_assert(CaseEnum<T>, "no description for this type");
            text_ += caseNameOf(value);
            // Only the held alternative is visited; its values follow the case name with no module
            // prefix.
            std::visit([&](const auto& caseValue) { writeFields(caseValue, false); }, value.value);
        }
    }

    // Rvalue-qualified: called as std::move(writer).take(), which moves the text out, so the
    // writer should not be reused afterwards.
    [[nodiscard]] std::string take() && { return std::move(text_); }

private:
    // A case without values is its name alone; a record always has parentheses.
    template <class T>
    void writeFields(const T& value, bool alwaysParenthesised) {
        if (fieldCount<T> == 0 && !alwaysParenthesised) {
            return;
        }
        text_ += '(';
        bool first = true;
        forEachField(value, [&](const auto& field, const auto& member) {
            text_ += first ? "" : ", ";
            first = false;
            // A field keyed _0 is written without a label; this is how single wrapped case values
            // appear bare, as in runs(...).
            if (field.key != "_0") {
                text_ += field.key;
                text_ += ": ";
            }
            write(member);
        });
        text_ += ')';
    }

    std::string text_;
};

template <class T>
[[nodiscard]] std::string descriptionText(const T& value) {
    DescriptionWriter writer;
    writer.write(value);
    return std::move(writer).take();
}

}  // namespace orvanta::companion
