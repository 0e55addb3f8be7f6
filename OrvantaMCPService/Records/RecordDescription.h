#pragma once
// One description per record: its fields in declaration order, each with
// its JSON key, the member it reads and, for the tools' output schemas, a
// sentence. Every form of a record is a visitor of this one list, so a field
// is added in one place and the forms cannot drift:
//
// - companion JSON, written and read (CompanionEncoder, CompanionDecoder):
//   keys in declaration order, "/" written "\/", dates as seconds since 2001;
// - the description text (DescriptionText): the type name qualified by its
//   module, then every field labelled;
// - report JSON, written and read back (OrvantaMCPHost/Tools/ReportJSON.h):
//   keys sorted, "/" as it is, no dates held (reports carry ISO 8601 text), a
//   record whose fields are all absent written {};
// - the tools' output JSON Schemas (OrvantaMCPHost/Tools/OutputSchema.h).
//
// A field's kind follows from its member's type: std::optional is a field
// that may be absent (never written as null), a described record is nested,
// std::vector is a list, a raw-value enumeration is its raw text (its cases,
// in declaration order, are the schema's enum list), Date is a date. Report
// text holding a date says so with FieldFormat::dateTime.
//
// A record opts in with a specialisation:
//   template <> struct RecordDescription<R> {
//       static constexpr std::string_view typeName = "R";  // records only, not case values
//       static constexpr std::tuple fields{Field{"id", &R::id, "What the id names."}, ...};
//   };

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace orvanta {

enum class FieldFormat { plain, dateTime };

template <class Owner, class Member>
struct Field {
    using MemberType = Member;

    std::string_view key;
    Member Owner::*member;
    std::string_view description = {};  // the output schema's sentence; none when empty
    FieldFormat format = FieldFormat::plain;
};

template <class Owner, class Member>
Field(std::string_view, Member Owner::*) -> Field<Owner, Member>;
template <class Owner, class Member>
Field(std::string_view, Member Owner::*, std::string_view) -> Field<Owner, Member>;
template <class Owner, class Member>
Field(std::string_view, Member Owner::*, std::string_view, FieldFormat) -> Field<Owner, Member>;

template <class T>
struct RecordDescription;

// A value whose case has no values: nothing to read or write.
template <class T>
    requires std::is_empty_v<T>
struct RecordDescription<T> {
    static constexpr std::tuple<> fields{};
};

// A case holding one unlabelled value, which the JSON forms key "_0".
template <auto member>
struct UnlabelledValue {
    static constexpr std::tuple fields{Field{"_0", member}};
};

// Case values and records alike.
template <class T>
concept Described = requires { RecordDescription<T>::fields; };

// A record: described, with a type name.
template <class T>
concept Record = Described<T> && requires { RecordDescription<T>::typeName; };

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <Described T>
inline constexpr std::size_t fieldCount = std::tuple_size_v<std::remove_cvref_t<decltype(RecordDescription<T>::fields)>>;

// The one walk over a record's fields: `visit(field, member)` for each, in
// declaration order; `record` may be const or not.
template <class T, class Visit>
void forEachField(T& record, Visit&& visit) {
    std::apply([&](const auto&... field) { (visit(field, record.*(field.member)), ...); },
               RecordDescription<std::remove_const_t<T>>::fields);
}

// The same, stopping at the first field whose visit returns false.
template <class T, class Visit>
bool allFields(T& record, Visit&& visit) {
    return std::apply([&](const auto&... field) { return (visit(field, record.*(field.member)) && ...); },
                      RecordDescription<std::remove_const_t<T>>::fields);
}

// The fields alone, for forms that need no value (the schema).
template <Described T, class Visit>
void forEachFieldOf(Visit&& visit) {
    std::apply([&](const auto&... field) { (visit(field), ...); }, RecordDescription<T>::fields);
}

}  // namespace orvanta
