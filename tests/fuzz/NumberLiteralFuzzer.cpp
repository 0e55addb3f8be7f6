// The number fast paths against their references, for any literal: the
// double of a plain literal (its digits divided once by a power of ten) is
// the full conversion's, bit for bit, and that is the C library's; the whole
// number of a literal read from its digits is the exact reader's, and that
// is a plain decimal reading's; a literal that is exactly whole converts to
// the double nearest that whole number.
//
// Input: one byte choosing the form, then the text. Form 0: the text as it
// is. Otherwise each byte picks a character from a number's alphabet, mostly
// digits, so that most inputs are literals and many are plain ones.

#include <algorithm>
#include <bit>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <locale.h>

#include "FuzzSupport.h"
#include "platform/json/JSONReader.h"
#include "platform/json/WholeNumber.h"

namespace {

using namespace orvanta;
using orvanta::fuzz::require;

std::string asLiteralCharacters(std::string_view bytes) {
    static constexpr std::string_view alphabet = "0123456789012345678901234567890123456789.e-+E.-0";
    std::string text;
    for (const char byte : bytes) {
        text += alphabet[static_cast<unsigned char>(byte) % alphabet.size()];
    }
    return text;
}

double cLibraryDouble(std::string_view literal) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string terminated(literal);
    return strtod_l(terminated.c_str(), nullptr, cLocale);
}

// The literal's value read as decimal digits times a power of ten, written
// out in full when it is whole, and compared with the 64-bit bounds as text.
std::optional<std::int64_t> plainWholeReading(std::string_view literal) {
    std::size_t at = 0;
    const bool negative = literal.front() == '-';
    at += negative ? 1 : 0;
    std::string digits;
    long long scale = 0;  // the power of ten the digits are multiplied by
    bool fraction = false;
    for (; at < literal.size() && literal[at] != 'e' && literal[at] != 'E'; ++at) {
        if (literal[at] == '.') {
            fraction = true;
        } else {
            digits += literal[at];
            scale -= fraction ? 1 : 0;
        }
    }
    if (at < literal.size()) {
        const std::string exponent(literal.substr(at + 1));
        // Beyond a million digits either way the answer no longer changes.
        const std::size_t firstDigit = exponent.find_first_not_of("+-0");
        const std::string magnitude = firstDigit == std::string::npos ? "0" : exponent.substr(firstDigit);
        const long long value = magnitude.size() > 7 ? 10000000 : std::stoll(magnitude);
        scale += exponent.front() == '-' ? -value : value;
    }
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.empty()) {
        return 0;
    }
    while (digits.back() == '0') {
        digits.pop_back();
        ++scale;
    }
    if (scale < 0 || static_cast<long long>(digits.size()) + scale > 19) {
        return std::nullopt;
    }
    digits.append(static_cast<std::size_t>(scale), '0');
    const std::string bound = negative ? "9223372036854775808" : "9223372036854775807";
    if (digits.size() == bound.size() && digits > bound) {
        return std::nullopt;
    }
    const auto magnitude = std::stoull(digits);
    return negative ? static_cast<std::int64_t>(~magnitude + 1) : static_cast<std::int64_t>(magnitude);
}

void checkLiteral(std::string_view text) {
    platform::JSONReader reader(text);
    platform::NumberLiteral number;
    if (!reader.readNumber(number) || !reader.finish()) {
        return;
    }
    const double full = platform::literalDouble(number.text);
    require(std::bit_cast<std::uint64_t>(platform::literalDouble(number)) == std::bit_cast<std::uint64_t>(full),
            "a literal's double is the full conversion's, bit for bit");
    require(std::bit_cast<std::uint64_t>(full) == std::bit_cast<std::uint64_t>(cLibraryDouble(number.text)),
            "the full conversion is the C library's, bit for bit");

    const auto whole = platform::exactIntegerLiteral(number.text);
    require(platform::exactIntegerLiteral(number) == whole, "a literal's whole number is the exact reader's");
    require(whole == plainWholeReading(number.text), "the exact reader agrees with a plain decimal reading");
    if (whole) {
        require(full == static_cast<double>(*whole), "an exactly whole literal converts to its nearest double");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvanta::fuzz::FuzzInput input(data, size);
    const auto form = input.takeByte();
    checkLiteral(form == 0 ? std::string(input.rest()) : asLiteralCharacters(input.rest()));
    return 0;
}
