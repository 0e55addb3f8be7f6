/*
 * Holds either a T (variant index 0) or an E (index 1). A plain value converts implicitly to
 * success, while unexpected(e) wraps an error so that it converts to failure. The accessors assert
 * on the wrong alternative; with asserts compiled out, std::get throws std::bad_variant_access
 * instead. The void form keeps a flag beside a default-made error.
 */
#pragma once
// A value or an error, returned instead of thrown: callers must look.

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvanta {

// The tag that marks a failure: only this type reaches Expected's second constructor, which stores
// into index 1.
template <class E>
struct Unexpected {
    E error;
};

// Decays its argument, so unexpected("no file") yields Unexpected<const char*>, which still
// converts to an Expected whose E is std::string through the G template.
template <class E>
[[nodiscard]] Unexpected<std::decay_t<E>> unexpected(E&& error) {
    return {std::forward<E>(error)};
}

template <class T, class E>
class [[nodiscard]] Expected {
public:
    using value_type = T;
    using error_type = E;

    // Enabled only when T can be made from U, so the value constructor steps aside for types T
    // cannot take.
    template <class U = T, std::enable_if_t<std::is_constructible_v<T, U&&>, int> = 0>
    Expected(U&& value) : storage_(std::in_place_index<0>, std::forward<U>(value)) {}  // NOLINT: implicit by design
    template <class G>
    Expected(Unexpected<G> failure) : storage_(std::in_place_index<1>, std::move(failure.error)) {}  // NOLINT

    [[nodiscard]] bool has_value() const noexcept { return storage_.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    [[nodiscard]] T& value() & { assert(has_value()); return std::get<0>(storage_); }
    [[nodiscard]] const T& value() const& { assert(has_value()); return std::get<0>(storage_); }
    // The rvalue overloads move out of the variant, so std::move(result).value() leaves a
    // moved-from T behind in result.
    [[nodiscard]] T&& value() && { assert(has_value()); return std::get<0>(std::move(storage_)); }
    [[nodiscard]] E& error() & { assert(!has_value()); return std::get<1>(storage_); }
    [[nodiscard]] const E& error() const& { assert(!has_value()); return std::get<1>(storage_); }
    [[nodiscard]] E&& error() && { assert(!has_value()); return std::get<1>(std::move(storage_)); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Follows std::variant: equal only when both hold the same alternative with equal contents, so
    // a value never equals an error.
    friend bool operator==(const Expected&, const Expected&) = default;

private:
    std::variant<T, E> storage_;
};

// Success without a value.
template <class E>
class [[nodiscard]] Expected<void, E> {
public:
    // Default-made means success; failed_ alone decides, and error_ stays default-made unless a
    // failure was stored.
    Expected() = default;
    template <class G>
    Expected(Unexpected<G> failure) : error_(std::move(failure.error)), failed_(true) {}  // NOLINT

    [[nodiscard]] bool has_value() const noexcept { return !failed_; }
    explicit operator bool() const noexcept { return has_value(); }
    [[nodiscard]] const E& error() const& { assert(failed_); return error_; }
    [[nodiscard]] E&& error() && { assert(failed_); return std::move(error_); }

    friend bool operator==(const Expected&, const Expected&) = default;

private:
    E error_{};
    bool failed_ = false;
};

}  // namespace orvanta
