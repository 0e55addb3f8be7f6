/*
 * Reads single named arguments out of a tools/call object. argumentValue finds the value and
 * treats a missing key, a null and a non-object alike as absent. Each reader then checks the kind,
 * and failure builds the sentence. requiredStringArgument is stringArgument plus a check that
 * something is left.
 */
#include "OrvantaMCPHost/Tools/ToolArgumentReaders.h"

#include "platform/json/WholeNumber.h"

#include <cmath>

#include "OrvantaMCPHost/Tools/TextTrimming.h"

namespace orvanta {
namespace {

// The value under `name`, or nothing when the key is missing or holds null.
// Anything but an object holds no arguments at all.
const nlohmann::json* argumentValue(std::string_view name, const nlohmann::json& arguments) {
    // With arguments that are not an object, every reader sees absence: optional ones take their
    // default and required ones fail as missing.
    if (!arguments.is_object()) {
        return nullptr;
    }
    auto found = arguments.find(name);
    if (found == arguments.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

ToolArgumentError failure(std::string_view name, std::string_view predicate) {
    // The name leads the sentence, so "limit" joined with " must be a whole number of 1 or more."
    // reads as one sentence about limit.
    return ToolArgumentError{std::string(name) + std::string(predicate)};
}

}  // namespace

ArgumentResult<std::optional<std::string>> stringArgument(std::string_view name, const nlohmann::json& arguments) {
    const nlohmann::json* value = argumentValue(name, arguments);
    if (value == nullptr) {
        return std::optional<std::string>{};
    }
    if (!value->is_string()) {
        return unexpected(failure(name, " must be a string."));
    }
    std::string trimmed = trimmingWhiteSpace(value->get_ref<const std::string&>());
    // A value of only spaces or line breaks counts as not given, so a caller never receives empty
    // text.
    if (trimmed.empty()) {
        return std::optional<std::string>{};
    }
    return std::optional<std::string>{std::move(trimmed)};
}

ArgumentResult<std::optional<std::int64_t>> positiveIntegerArgument(std::string_view name,
                                                                    const nlohmann::json& arguments) {
    const nlohmann::json* value = argumentValue(name, arguments);
    if (value == nullptr) {
        return std::optional<std::int64_t>{};
    }
    std::optional<std::int64_t> number = platform::exactInt64(*value);
    // Anything exactInt64 gives nothing for, and 0 or a negative, all fail with the same sentence.
    if (!number || *number < 1) {
        return unexpected(failure(name, " must be a whole number of 1 or more."));
    }
    return number;
}

ArgumentResult<std::string> requiredStringArgument(std::string_view name, const nlohmann::json& arguments) {
    auto text = stringArgument(name, arguments);
    if (!text) {
        return unexpected(std::move(text).error());
    }
    // Absent here covers a missing key, a null and white-space-only text alike.
    if (!text->has_value()) {
        return unexpected(failure(name, " is required."));
    }
    return std::move(**text);
}

ArgumentResult<bool> boolArgument(std::string_view name, const nlohmann::json& arguments) {
    const nlohmann::json* value = argumentValue(name, arguments);
    if (value == nullptr) {
        return false;
    }
    if (!value->is_boolean()) {
        return unexpected(failure(name, " must be true or false."));
    }
    return value->get<bool>();
}

}  // namespace orvanta
