#pragma once
// Readers that take one named argument out of a tools/call arguments object,
// check its kind and normalise it. A missing key and a null value both mean
// the argument is absent; keys are matched exactly; numbers are never read
// from text and text never from numbers.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "OrvantaMCPHost/Tools/ToolArgumentError.h"
#include "platform/Expected.h"

namespace orvanta {

template <class T>
using ArgumentResult = Expected<T, ToolArgumentError>;

// Trimmed text; absent when missing, null or nothing but white space.
// Fails with "<name> must be a string." for any other kind.
[[nodiscard]] ArgumentResult<std::optional<std::string>> stringArgument(std::string_view name,
                                                                        const nlohmann::json& arguments);

// A whole number of at least 1; absent when missing or null.
// Fails with "<name> must be a whole number of 1 or more." otherwise.
[[nodiscard]] ArgumentResult<std::optional<std::int64_t>> positiveIntegerArgument(std::string_view name,
                                                                                  const nlohmann::json& arguments);

// Trimmed, non-empty text. Fails with "<name> is required." when absent and
// with the stringArgument sentence for another kind.
[[nodiscard]] ArgumentResult<std::string> requiredStringArgument(std::string_view name,
                                                                 const nlohmann::json& arguments);

// A Boolean; false when missing or null.
// Fails with "<name> must be true or false." for any other kind.
[[nodiscard]] ArgumentResult<bool> boolArgument(std::string_view name, const nlohmann::json& arguments);

}  // namespace orvanta
