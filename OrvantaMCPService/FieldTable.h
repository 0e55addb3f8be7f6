#pragma once
// The pieces of a field table: a record's fields as {key, member} pairs in
// declaration order, read by the JSON writers and readers of the companion
// protocol and of the tool reports.

#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orvanta {

template <class Owner, class Member>
struct Field {
    std::string_view key;
    Member Owner::*member;
};

template <class Owner, class Member>
Field(std::string_view, Member Owner::*) -> Field<Owner, Member>;

// The kinds of field value that need their own handling.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

}  // namespace orvanta
