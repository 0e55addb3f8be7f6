#pragma once
// The report JSON form of a described record (RecordDescription.h), written
// and read back: every field under its own name, optional fields only when
// present (never null), nested records and lists alike, enumerations as their
// raw texts; keys sorted, "/" as it is, whole doubles below 2^53 as integers
// (675.0 is written 675). Decoding takes the same form back:
// required keys must be there, optional keys may be missing or null, other
// keys are ignored, and every kind is checked (nlohmann's own conversions
// would turn 42.5 into 42 and true into 1).

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "OrvantaMCPHost/Tools/ReportText.h"
#include "OrvantaMCPHost/Tools/ToolFailure.h"
#include "OrvantaMCPHost/Tools/ToolResult.h"
#include "OrvantaMCPHost/Tools/ToolArgumentReaders.h"
#include "OrvantaMCPService/Records/CompanionSchema.h"  // the companion records reports carry unchanged
#include "OrvantaMCPService/Records/RawValue.h"
#include "OrvantaMCPService/Records/RecordDescription.h"
#include "platform/Expected.h"
#include "OrvantaMCPService/Records/ServiceError.h"
#include "platform/json/WholeNumber.h"

namespace orvanta {

template <class T>
concept ReportRecord = Described<T>;

namespace reportjson {

// What stopped or spoiled a report's writing. A number that is not finite
// stops the walk at once and is named by its key path, built on the way
// back out; a text that is not UTF-8 is only noted, since a number that is
// not finite anywhere in the report is the failure reported before it.
struct WriteFailure {
    std::optional<double> nonFinite;
    std::string path;  // of the number: runs[0].durationSeconds
    bool notText = false;

    void enterKey(std::string_view key);
    void enterIndex(std::size_t index);
    // The sentence of the failure; `notTextSentence` is the report's own.
    [[nodiscard]] std::string sentence(std::string_view notTextSentence) const;
};

// Writing the report text straight from the record, keys in byte order, no
// tree built: a per-call tree cost more than the rest of a call. The text's
// quoted copy is written with it (ReportText.h).
template <class T>
[[nodiscard]] bool write(const T& value, ReportText& out, WriteFailure& failure);

template <class T>
struct FieldWriter {
    std::string_view key;
    bool (*write)(const T& record, ReportText& out, bool& first, WriteFailure& failure);
};

template <class T, std::size_t I>
bool writeField(const T& record, ReportText& out, bool& first, WriteFailure& failure) {
    static constexpr const auto& field = std::get<I>(RecordDescription<T>::fields);
    static constexpr KeyPieces<field.key.size()> key(field.key);
    const auto& member = record.*(field.member);
    const auto writeMember = [&](const auto& value) {
        out.appendKey(key, first);
        first = false;
        if (write(value, out, failure)) {
            return true;
        }
        failure.enterKey(field.key);
        return false;
    };
    if constexpr (IsOptional<std::remove_cvref_t<decltype(member)>>::value) {
        return !member || writeMember(*member);
    } else {
        return writeMember(member);
    }
}

// The record's field writers sorted by key, once at compile time.
template <class T, std::size_t... I>
constexpr auto fieldWritersByKey(std::index_sequence<I...> /*fields*/) {
    std::array<FieldWriter<T>, sizeof...(I)> writers{
        FieldWriter<T>{std::get<I>(RecordDescription<T>::fields).key, &writeField<T, I>}...};
    std::ranges::sort(writers, {}, &FieldWriter<T>::key);
    return writers;
}

// Appends the value's report text; false, with `failure` set, at a number
// that is not finite.
template <class T>
bool write(const T& value, ReportText& out, WriteFailure& failure) {
    if constexpr (ReportRecord<T>) {
        static constexpr auto writers = fieldWritersByKey<T>(std::make_index_sequence<fieldCount<T>>());
        out.appendPlain("{");
        bool first = true;
        for (const auto& writer : writers) {
            if (!writer.write(value, out, first, failure)) {
                return false;
            }
        }
        out.appendPlain("}");
        return true;
    } else if constexpr (IsVector<T>::value) {
        out.appendPlain("[");
        for (std::size_t index = 0; index < value.size(); ++index) {
            if (index > 0) {
                out.appendPlain(",");
            }
            if (!write(value[index], out, failure)) {
                failure.enterIndex(index);
                return false;
            }
        }
        out.appendPlain("]");
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        failure.notText = !out.appendString(value) || failure.notText;
        return true;
    } else if constexpr (RawValueEnum<T>) {
        failure.notText = !out.appendString(rawValue(value)) || failure.notText;
        return true;
    } else if constexpr (std::is_same_v<T, double>) {
        if (!std::isfinite(value)) {
            failure.nonFinite = value;
            return false;
        }
        out.appendNumber(value);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        out.appendPlain(value ? "true" : "false");
        return true;
    } else {
        static_assert(std::is_same_v<T, std::int64_t>, "no report JSON form for this type");
        char digits[24];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
        out.appendPlain({std::begin(digits), written.ptr});
        return true;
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
        allFields(result, [&](const auto& field, auto& member) {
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
        });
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
    } else if constexpr (RawValueEnum<T>) {
        if (!json.is_string()) {
            return unexpected(wrongKind("a text", json, path));
        }
        const auto value = caseFromRawValue<T>(json.get_ref<const std::string&>());
        if (!value) {
            return unexpected("The text at " + pathName(path) + " names no case.");
        }
        return *value;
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

// The report text of the record, or the failure of its writing.
template <ReportRecord T>
[[nodiscard]] Expected<ReportText, ServiceError> writeReport(const T& record, std::string_view notTextSentence) {
    ReportText written;
    reportjson::WriteFailure failure;
    if (reportjson::write(record, written, failure) && !failure.notText) {
        return written;
    }
    return unexpected(ServiceError::message(failure.sentence(notTextSentence)));
}

template <ReportRecord T>
[[nodiscard]] Expected<std::string, ServiceError> reportJSONText(const T& record, std::string_view notTextSentence) {
    auto written = writeReport(record, notTextSentence);
    if (!written) {
        return unexpected(std::move(written).error());
    }
    return std::move(written->text);
}

// The record's tool result, its text written together with the quoted copy
// the answer carries.
template <ReportRecord T>
[[nodiscard]] Expected<ToolResult, ToolFailure> reportToolResult(const T& record, std::string_view notTextSentence) {
    auto written = writeReport(record, notTextSentence);
    if (!written) {
        return unexpected(ToolFailure::report(std::move(written).error()));
    }
    written->finish();
    return ToolResult::success(std::move(*written));
}

// The record read back from its JSON form; fails with a sentence naming the
// key path, such as `runs[0].number`.
template <ReportRecord T>
[[nodiscard]] Expected<T, std::string> reportFromJSON(const nlohmann::json& json) {
    return reportjson::decode<T>(json, "");
}

}  // namespace orvanta
