#pragma once
// The JSON form of every companion message, error and record.
//
// Shapes: a record is an object keyed by its field names (absent optionals
// left out); an enumeration with values is an object with exactly one key,
// the case name, holding an object of the case's values ("_0" when
// unlabelled); a raw-value enumeration is its raw text; a date is seconds
// since 2001-01-01T00:00:00Z. Decoding is strict: any failure fails the whole
// document, and there is no default or fallback case.
//
// Supported T: AppRequest, AppResponse, ServiceRequest, ServiceResponse,
// ServiceError, every record and enumeration these messages carry (nested
// ones included), and the installer manifest: MCPServerVersion and
// std::vector of it.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "OrvantaMCPService/Records/AppRequest.h"
#include "OrvantaMCPService/Records/AppResponse.h"
#include "OrvantaMCPService/Records/CodingError.h"
#include "OrvantaMCPService/Versions/MCPServerVersion.h"
#include "OrvantaMCPService/Records/ServiceRequest.h"
#include "OrvantaMCPService/Records/ServiceResponse.h"
#include "platform/Expected.h"

namespace orvanta {

// The value as a JSON tree, keys in declaration order. Fails only for a
// number that is not finite.
template <class T>
[[nodiscard]] Expected<nlohmann::ordered_json, CodingError> encodeJSON(const T& value);

// A tree built in code: a float counts as a whole number when it is finite,
// has no fraction and fits 64 signed bits.
template <class T>
[[nodiscard]] Expected<T, CodingError> decodeJSON(const nlohmann::json& json);

// The wire text: compact UTF-8 with every "/" written as "\/".
template <class T>
[[nodiscard]] Expected<std::string, CodingError> encodeMessage(const T& value);

// Parses the wire text (malformed text is a dataCorrupted failure) and decodes
// it. Whole numbers are judged on the literal, not on the double it rounds to:
// "42.0" and "4.2e1" read as 42, "12345678901234567.5" and
// "-9223372036854775809" fail. The second form decodes into a fresh `value` where the caller keeps it.
template <class T>
[[nodiscard]] Expected<T, CodingError> decodeMessage(std::string_view text);
template <class T>
[[nodiscard]] Expected<void, CodingError> decodeMessage(std::string_view text, T& value);

}  // namespace orvanta
