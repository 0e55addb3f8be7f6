/*
 * Turns a report JSON tree into the text a tool returns. normalise walks the tree and rejects a
 * non-finite float with a message naming its key path; it rewrites every other float through
 * platform::jsonNumber. compactText then dumps the normalised tree compactly, with UTF-8 unescaped
 * and strict handling of invalid text. reportJSONValue stops after the walk, reportJSONText runs
 * both steps, and reportToolResult turns the text into a success result or a report failure.
 */
#include "OrvantaMCPHost/Tools/ReportEncoding.h"

#include <cmath>
#include <functional>

#include "platform/json/JSONText.h"

namespace orvanta {
namespace {

std::string pathText(const std::string& path) {
    // An empty path means the failing number is the whole report.
    return path.empty() ? std::string("the top level") : "\"" + path + "\"";
}

std::string nonFiniteName(double number) {
    if (std::isnan(number)) {
        return "nan";
    }
    return number < 0 ? "-infinity" : "infinity";
}

// Rewrites whole floating-point numbers in place; the path is built only
// for the message of a number that is not finite.
Expected<void, std::string> normalise(nlohmann::json& value, const std::function<std::string()>& path) {
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            return unexpected("Unable to encode the number " + nonFiniteName(number) + " at " + pathText(path()) +
                              ": JSON has no value for a number that is not finite.");
        }
        value = platform::jsonNumber(number);
        return {};
    }
    if (value.is_object()) {
        for (auto member = value.begin(); member != value.end(); ++member) {
            const std::string& key = member.key();
            // Each path is a lambda that calls its parent's lambda, so text is built only for a
            // failure message. For example, a float under key "durationSeconds" in element 0 of
            // top-level "runs" yields "runs", then "runs[0]", then "runs[0].durationSeconds".
            const auto memberPath = [&path, &key] {
                const auto parent = path();
                return parent.empty() ? key : parent + "." + key;
            };
            // The first failure stops the walk. Floats visited before it stay rewritten and later
            // ones stay untouched, but the caller gets only the error.
            if (auto done = normalise(member.value(), memberPath); !done) {
                return done;
            }
        }
    } else if (value.is_array()) {
        for (std::size_t index = 0; index < value.size(); ++index) {
            const auto elementPath = [&path, index] { return path() + "[" + std::to_string(index) + "]"; };
            if (auto done = normalise(value[index], elementPath); !done) {
                return done;
            }
        }
    }
    return {};
}

Expected<nlohmann::json, std::string> normalised(nlohmann::json value) {
    // The root lambda returns an empty string, which pathText words as "the top level".
    if (auto done = normalise(value, [] { return std::string(); }); !done) {
        return unexpected(std::move(done).error());
    }
    return value;
}

// The compact, sorted text of an already normalised value; nlohmann's object
// is a std::map, so keys come out in byte order ("startReason" before
// "startedDate"), and it never escapes "/".
Expected<std::string, ServiceError> compactText(const nlohmann::json& value, std::string_view notTextSentence) {
    try {
        // Indent -1 gives compact output. The strict handler throws on invalid UTF-8 instead of
        // replacing or skipping the bad bytes.
        return value.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::type_error& error) {
        // Under the strict handler, type_error 316 is nlohmann's invalid-UTF-8 error. Any other
        // type error keeps the library's own message.
        if (error.id == 316) {  // a string that is not well-formed UTF-8
            return unexpected(ServiceError::message(std::string(notTextSentence)));
        }
        return unexpected(ServiceError::message(error.what()));
    }
}

}  // namespace

Expected<nlohmann::json, std::string> reportJSONValue(const nlohmann::json& report) { return normalised(report); }

Expected<std::string, ServiceError> reportJSONText(nlohmann::json report, std::string_view notTextSentence) {
    auto value = normalised(std::move(report));
    if (!value) {
        return unexpected(ServiceError::message(std::move(value).error()));
    }
    return compactText(*value, notTextSentence);
}

Expected<ToolResult, ToolFailure> reportToolResult(Expected<std::string, ServiceError> reportText) {
    if (!reportText) {
        return unexpected(ToolFailure::report(std::move(reportText).error()));
    }
    return ToolResult::success(std::move(*reportText));
}

}  // namespace orvanta
