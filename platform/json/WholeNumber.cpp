#include "platform/json/WholeNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <limits>

namespace orvanta::platform {
namespace {

// The signed value of a magnitude and a sign, when it fits.
std::optional<std::int64_t> wholeInt64(std::uint64_t magnitude, bool negative) {
    constexpr auto maximum = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > maximum + (negative ? 1 : 0)) {
        return std::nullopt;
    }
    // Negating in unsigned arithmetic keeps -2^63 exact.
    return negative ? static_cast<std::int64_t>(~magnitude + 1) : static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::optional<std::int64_t> exactInt64(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        // 9223372036854775808 and above parse as unsigned and do not fit.
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        constexpr double limit = 9223372036854775808.0;  // 2^63, exact in a double
        if (!std::isfinite(number) || std::trunc(number) != number || number < -limit || number >= limit) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

std::optional<std::int64_t> exactIntegerLiteral(std::string_view literal) {
    std::int64_t plain = 0;
    const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), plain);
    const char* const literalEnd = literal.data() + literal.size();
    if (error == std::errc() && end == literalEnd) {
        return plain;  // the common case: digits alone
    }
    // The next most common, a date's seconds: a fraction that is not all
    // zeros and no exponent after it.
    if (error == std::errc() && *end == '.' &&
        std::all_of(end + 1, literalEnd, [](char c) { return c >= '0' && c <= '9'; }) &&
        std::any_of(end + 1, literalEnd, [](char c) { return c != '0'; })) {
        return std::nullopt;
    }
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
    return wholeInt64(magnitude, negative);
}

std::optional<std::int64_t> exactIntegerLiteral(const NumberLiteral& number) {
    if (!number.plain || number.fractionDigits != 0) {
        return exactIntegerLiteral(number.text);
    }
    return wholeInt64(number.digits, number.negative);
}

}  // namespace orvanta::platform
