#pragma once
// Reads a companion value straight from its wire text, with no JSON tree,
// strictly: every kind is checked explicitly and any failure fails the whole
// document.
//
// The failure reported is the one a walk over a whole parsed document would
// meet first: malformed text anywhere wins over any value's failure (so a
// failing value is skipped, not abandoned), and within a record the fields
// fail in declaration order, not in the order the text lists them. A repeated
// key counts with its last value. The path is collected only on failure,
// innermost key first, as the failure travels out.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "OrvantaMCPService/Records/CodingError.h"
#include "OrvantaMCPService/Records/CompanionSchema.h"
#include "OrvantaMCPService/Records/RawValue.h"
#include "platform/Date.h"
#include "platform/URL.h"
#include "platform/json/JSONReader.h"

namespace orvanta::companion {

using Kind = platform::JSONReader::Kind;

// The keys of a record's fields, in declaration order, and the type of each.
template <Described T>
inline constexpr auto fieldKeys = std::apply(
    [](const auto&... field) { return std::array<std::string_view, sizeof...(field)>{field.key...}; },
    RecordDescription<T>::fields);
template <Described T, std::size_t I>
using FieldMember = typename std::remove_cvref_t<decltype(std::get<I>(RecordDescription<T>::fields))>::MemberType;

class Decoder {
public:
    explicit Decoder(platform::JSONReader& reader) : reader_(reader) {}

    // Reads one value into `out`, always reading past it. On false, either the
    // reader failed (malformed text) or error() says why the value failed.
    template <class T>
    bool read(T& out) {
        const Kind kind = reader_.peek();
        if (kind == Kind::invalid) {
            return false;
        }
        if (kind == Kind::null) {
            return refuse(CodingError::Kind::valueNotFound,
                          "Expected " + expectedKindName<T>() + " but found null instead.");
        }
        if (kind != kindOf<T>()) {
            return refuse(CodingError::Kind::typeMismatch,
                          "Expected " + expectedKindName<T>() + " but found " + kindName(kind) + " instead.");
        }
        if constexpr (std::is_same_v<T, std::string>) {
            return reader_.readString(out);
        } else if constexpr (std::is_same_v<T, bool>) {
            return reader_.readBoolean(out);
        } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double> ||
                             std::is_same_v<T, Date>) {
            return readNumber(out);
        } else if constexpr (std::is_same_v<T, platform::URL> || RawValueEnum<T>) {
            return reader_.readString(text_) && readFromText(out);
        } else if constexpr (IsVector<T>::value) {
            return readArray(out);
        } else if constexpr (Described<T>) {
            return readFields(out, std::make_index_sequence<fieldCount<T>>{});
        } else {
            static_assert(CaseEnum<T>, "no JSON form for this type");
            return readCase(out, std::make_index_sequence<std::variant_size_v<decltype(T::value)>>{});
        }
    }

    // Why the last read failed, its path outermost first.
    [[nodiscard]] CodingError takeError();

private:
    template <class T>
    static constexpr Kind kindOf() {
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, platform::URL> || RawValueEnum<T>) {
            return Kind::string;
        } else if constexpr (std::is_same_v<T, bool>) {
            return Kind::boolean;
        } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double> ||
                             std::is_same_v<T, Date>) {
            return Kind::number;
        } else if constexpr (IsVector<T>::value) {
            return Kind::array;
        } else {
            return Kind::object;
        }
    }

    static const char* kindName(Kind kind);

    template <class T>
    static std::string expectedKindName() {
        return std::is_same_v<T, std::int64_t> ? "a whole number" : kindName(kindOf<T>());
    }

    // Fails a value already read past.
    bool fail(CodingError::Kind kind, std::string description) {
        error_ = CodingError{kind, {}, std::move(description)};
        return false;
    }

    // Fails the value ahead, reading past it.
    bool refuse(CodingError::Kind kind, std::string description) {
        reader_.skipValue();
        return fail(kind, std::move(description));
    }

    // A failure inside `key` as it travels out.
    bool failedInside(std::string_view key) {
        error_.path.emplace_back(key);
        return false;
    }

    bool readNumber(std::int64_t& out);
    bool readNumber(double& out);
    bool readNumber(Date& out) { return readNumber(out.secondsSinceReferenceDate); }
    bool readFromText(platform::URL& out);

    template <RawValueEnum E>
    bool readFromText(E& out) {
        if (auto value = caseFromRawValue<E>(text_)) {
            out = *value;
            return true;
        }
        std::string known;
        for (const auto& entry : RawValueTable<E>::entries) {
            known += (known.empty() ? "" : ", ") + std::string(entry.second);
        }
        return fail(CodingError::Kind::dataCorrupted,
                    "Cannot read the value \"" + text_ + "\": expected one of " + known + ".");
    }

    template <class T>
    bool readArray(std::vector<T>& out) {
        reader_.enterArray();
        out.clear();
        while (reader_.nextElement()) {
            if (out.empty()) {
                out.reserve(4);  // lists are mostly short: no growing one by one
            }
            if (!read(out.emplace_back())) {
                if (reader_.failed()) {
                    return false;
                }
                reader_.skipRestOfArray();
                return failedInside(std::to_string(out.size() - 1));
            }
        }
        return !reader_.failed();
    }

    // Missing and null both mean absent; any other value must have the right kind.
    template <class M>
    bool readMember(std::optional<M>& member, bool /*again*/) {
        if (reader_.peek() == Kind::null) {
            member.reset();
            return reader_.readNull();
        }
        member = M{};  // not emplace(): clang 14 takes a nested record with defaults as not default-constructible
        return read(*member);
    }

    // A repeated key counts with its last value alone.
    template <class M>
    bool readMember(M& member, bool again) {
        if (again) {
            member = M{};
        }
        return read(member);
    }

    template <class T, std::size_t... I>
    bool readFields(T& out, std::index_sequence<I...>) {
        constexpr auto& keys = fieldKeys<T>;
        constexpr std::size_t count = keys.size();
        constexpr std::bitset<count> required{((std::uint64_t{!IsOptional<FieldMember<T, I>>::value} << I) | ... | 0)};
        std::bitset<count> seen;
        std::optional<std::array<std::optional<CodingError>, count>> errors;  // each field's, from the first one
        std::size_t expected = 0;  // keys usually come compactly and in declaration order
        std::string_view key;
        reader_.enterObject();
        for (;;) {
            std::size_t index = expected;
            if (!((expected == I && reader_.nextMemberNamed(keys[I])) || ...)) {
                if (!reader_.nextMember(key)) {
                    break;
                }
                if ((index = indexOf(keys, key, expected)) == count) {
                    reader_.skipValue();
                    continue;
                }
            }
            expected = index + 1;
            [[maybe_unused]] const bool again = seen[index];
            seen.set(index);
            const bool read =
                ((index == I && readMember(out.*(std::get<I>(RecordDescription<T>::fields).member), again)) || ...);
            if (reader_.failed()) {
                return false;
            }
            if (!read) {
                failedInside(keys[index]);
                (errors ? *errors : errors.emplace())[index] = std::move(error_);
            } else if (errors) {
                (*errors)[index].reset();
            }
        }
        // Malformed text wins; most often nothing failed and nothing is missing.
        if (reader_.failed() || (!errors && (seen & required) == required)) {
            return !reader_.failed();
        }
        for (std::size_t index = 0; index < count; ++index) {
            if (errors && (*errors)[index]) {
                error_ = std::move(*(*errors)[index]);
                return false;
            }
            if (required[index] && !seen[index]) {
                fail(CodingError::Kind::keyNotFound, "No value associated with key \"" + std::string(keys[index]) + "\".");
                return failedInside(keys[index]);
            }
        }
        return true;
    }

    // Exactly one key must name a case; other keys are ignored.
    template <class T, std::size_t... I>
    bool readCase(T& out, std::index_sequence<I...>) {
        constexpr auto& names = Cases<T>::names;
        std::bitset<names.size()> seen;
        std::optional<CodingError> caseError;
        std::string_view key;
        reader_.enterObject();
        while (reader_.nextMember(key)) {
            const std::size_t index = indexOf(names, key, 0);
            if (index == names.size() || (seen.set(index), seen.count() > 1)) {
                reader_.skipValue();  // not a case, or one too many: the count fails anyway
                continue;
            }
            caseError.reset();
            const bool read = ((index == I && this->read(out.value.template emplace<I>())) || ...);
            if (!read) {
                if (reader_.failed()) {
                    return false;
                }
                failedInside(names[index]);
                caseError = std::move(error_);
            }
        }
        if (reader_.failed()) {
            return false;
        }
        if (seen.count() != 1) {
            return fail(CodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
        }
        if (caseError) {
            error_ = std::move(*caseError);
            return false;
        }
        return true;
    }

    // The index of `key`, or N, looked for first at `from`, where it most likely is.
    template <std::size_t N>
    static std::size_t indexOf(const std::array<std::string_view, N>& keys, std::string_view key, std::size_t from) {
        for (std::size_t step = 0; step < N; ++step) {
            const std::size_t index = from + step < N ? from + step : from + step - N;  // from <= N
            if (keys[index] == key) {
                return index;
            }
        }
        return N;
    }

    platform::JSONReader& reader_;
    CodingError error_;
    std::string text_;  // a URL's or raw value's text, kept for its failure sentence
};

}  // namespace orvanta::companion
