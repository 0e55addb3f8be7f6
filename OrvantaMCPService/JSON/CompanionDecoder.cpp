/*
 * Out-of-line parts of the strict decoder: the words its failure sentences use, the error handed
 * out with its path turned outermost first, and the readers for numbers and URLs. Each reader
 * either stores the value and returns true, or records a dataCorrupted failure through fail() and
 * returns false. A false from the JSON reader itself is passed straight on, so malformed text is
 * not reported as a value's failure.
 */
#include "OrvantaMCPService/JSON/CompanionDecoder.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/json/WholeNumber.h"

namespace orvanta::companion {
namespace {

// A number as a parsed document holds and writes it: digits alone that fit
// 64 unsigned bits as they are, anything else as the double it rounds to.
std::string numberText(std::string_view literal) {
    std::uint64_t whole = 0;
    // For an unsigned type, from_chars takes no sign, fraction or exponent, and the whole literal
    // must be used: "42" stays "42", while "-5", "4.2e1" or "18446744073709551616" (past 64 bits)
    // go the double way.
    const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), whole);
    if (error == std::errc() && end == literal.data() + literal.size()) {
        return std::string(literal);
    }
    return nlohmann::json(platform::literalDouble(literal)).dump();
}

}  // namespace

const char* Decoder::kindName(Kind kind) {
    switch (kind) {
    case Kind::null: return "null";
    case Kind::object: return "an object";
    case Kind::array: return "an array";
    case Kind::string: return "a text";
    case Kind::boolean: return "a Boolean";
    case Kind::number: return "a number";
    case Kind::invalid: break;
    }
    return "an unreadable value";
}

CodingError Decoder::takeError() {
    // failedInside appends keys as the failure travels out, so the path is innermost first;
    // reversing turns ["0", "runs"] into ["runs", "0"].
    std::reverse(error_.path.begin(), error_.path.end());
    return std::move(error_);
}

bool Decoder::readNumber(std::int64_t& out) {
    platform::NumberLiteral number;
    if (!reader_.readNumber(number)) {
        return false;
    }
    if (const auto whole = platform::exactIntegerLiteral(number)) {
        out = *whole;
        return true;
    }
    return fail(CodingError::Kind::dataCorrupted,
                "The number " + numberText(number.text) + " is not a whole number that fits in 64 bits.");
}

bool Decoder::readNumber(double& out) {
    platform::NumberLiteral number;
    if (!reader_.readNumber(number)) {
        return false;
    }
    out = platform::literalDouble(number);
    // -0.0 compares equal to 0, so this test also catches a negative zero whose literal is whole.
    if (out == 0 && platform::exactIntegerLiteral(number)) {
        out = 0;  // "-0.0" is a whole 0, as a parsed document holds it
    }
    return true;
}

bool Decoder::readFromText(platform::URL& out) {
    // text_ holds the string that read() took from the reader just before this call.
    auto url = platform::URL::parse(text_);
    if (!url) {
        return fail(CodingError::Kind::dataCorrupted, "Invalid URL string.");
    }
    out = *std::move(url);
    return true;
}

}  // namespace orvanta::companion
