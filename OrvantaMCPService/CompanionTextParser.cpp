#include "OrvantaMCPService/CompanionTextParser.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace orvanta::companion {

std::optional<std::int64_t> exactIntegerLiteral(std::string_view literal) {
    std::size_t at = 0;
    const bool negative = !literal.empty() && literal.front() == '-';
    if (negative) {
        ++at;
    }
    // The mantissa's digits without the point, and how many followed it. Any
    // non-digit before the exponent is the point (the parser may have put the
    // locale's decimal separator there).
    std::string digits;
    std::int64_t fractionDigits = 0;
    bool afterPoint = false;
    for (; at < literal.size() && literal[at] != 'e' && literal[at] != 'E'; ++at) {
        const char character = literal[at];
        if (character < '0' || character > '9') {
            afterPoint = true;
            continue;
        }
        digits += character;
        fractionDigits += afterPoint ? 1 : 0;
    }
    // The exponent saturates far beyond any text length, so the sum below
    // cannot overflow and saturation never changes the answer.
    constexpr std::int64_t exponentLimit = std::int64_t{1} << 50;
    std::int64_t exponent = 0;
    if (at < literal.size()) {
        ++at;
        bool negativeExponent = false;
        if (at < literal.size() && (literal[at] == '+' || literal[at] == '-')) {
            negativeExponent = literal[at] == '-';
            ++at;
        }
        for (; at < literal.size(); ++at) {
            exponent = std::min(exponent * 10 + (literal[at] - '0'), exponentLimit);
        }
        exponent = negativeExponent ? -exponent : exponent;
    }
    exponent -= fractionDigits;

    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return 0;  // every zero, "-0.0" included
    }
    const auto last = digits.find_last_not_of('0');
    exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
    const std::string_view significant = std::string_view(digits).substr(first, last - first + 1);
    // Nineteen digits always fit an unsigned 64-bit value; more never fit 63 bits.
    if (exponent < 0 || static_cast<std::int64_t>(significant.size()) + exponent > 19) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    for (const char digit : significant) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    for (std::int64_t zero = 0; zero < exponent; ++zero) {
        magnitude *= 10;
    }
    constexpr auto maximum = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > maximum + (negative ? 1 : 0)) {
        return std::nullopt;
    }
    // Negating in unsigned arithmetic keeps -2^63 exact.
    return negative ? static_cast<std::int64_t>(~magnitude + 1) : static_cast<std::int64_t>(magnitude);
}

namespace {

// Builds the tree the way nlohmann's own parser does (an explicit stack, so
// deep nesting costs memory, not recursion), except for float literals.
class TreeBuilder {
public:
    using json = nlohmann::json;

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(json::number_integer_t value) { return put(value); }
    bool number_unsigned(json::number_unsigned_t value) { return put(value); }
    bool number_float(json::number_float_t value, const json::string_t& literal) {
        if (const auto whole = exactIntegerLiteral(literal)) {
            return put(*whole);
        }
        return put(value);
    }
    bool string(json::string_t& value) { return put(std::move(value)); }
    bool binary(json::binary_t& value) { return put(json::binary(std::move(value))); }

    bool start_object(std::size_t /*elements*/) { return open(json::object()); }
    bool key(json::string_t& name) {
        member_ = &(*open_.back())[name];  // a repeated key keeps its last value, as nlohmann does
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t /*elements*/) { return open(json::array()); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const json::exception& error) {
        error_ = error.what();
        return false;
    }

    [[nodiscard]] json takeRoot() { return std::move(root_); }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    template <class V>
    json* place(V&& value) {
        if (open_.empty()) {
            root_ = json(std::forward<V>(value));
            return &root_;
        }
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

    bool open(json container) {
        open_.push_back(place(std::move(container)));
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    json root_;
    std::vector<json*> open_;
    json* member_ = nullptr;
    std::string error_;
};

}  // namespace

Expected<nlohmann::json, CodingError> parseWireText(std::string_view text) {
    TreeBuilder builder;
    std::string failure;
    try {
        if (nlohmann::json::sax_parse(text, &builder)) {
            return builder.takeRoot();
        }
        failure = builder.error();
    } catch (const nlohmann::json::exception& error) {
        failure = error.what();
    }
    return unexpected(CodingError{CodingError::Kind::dataCorrupted, {},
                                  "The given data was not valid JSON: " + failure});
}

}  // namespace orvanta::companion
