// The tools' argument readers over any tools/call "arguments" value, and the
// nameContains filter they feed. Read text is trimmed and never empty; a
// refusal is a sentence that begins with the argument's name.
//
// Input: the "arguments" JSON text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "OrvantaMCPHost/Tools/ListAppsArguments.h"
#include "OrvantaMCPHost/Tools/ListRunsArguments.h"
#include "OrvantaMCPHost/Tools/ListWorkflowsArguments.h"
#include "OrvantaMCPHost/Tools/NameMatcher.h"
#include "OrvantaMCPHost/Tools/TextTrimming.h"
#include "OrvantaMCPHost/Tools/ToolArgumentReaders.h"
#include "platform/mcp/JSONRPCCodec.h"

namespace {

using namespace orvanta;
using orvanta::fuzz::require;

// An absent text passes; present text must be non-empty and equal to its trimmed form, so a reader
// that returned "" or " x" fails here.
void checkText(const std::optional<std::string>& text) {
    if (text) {
        require(!text->empty(), "read text is never empty");
        require(trimmingWhiteSpace(*text) == *text, "read text is trimmed");
    }
}

// Only a refusal is checked: its message must start with the argument's name, so "appID" requires
// a message such as "appID must be a string". An accepted result passes unchecked.
template <class T>
void checkRefusal(const ArgumentResult<T>& result, std::string_view name) {
    if (!result) {
        require(result.error().message.starts_with(name), "a refusal names its argument first");
    }
}

void readEachArgument(const nlohmann::json& arguments) {
    // Each name is read both as an optional and as a required string, so the same value meets both
    // readers and both paths of refusal.
    for (const std::string_view name : {"appID", "workflowID", "runID", "nameContains", "dateRange"}) {
        const auto text = stringArgument(name, arguments);
        checkRefusal(text, name);
        if (text) {
            checkText(*text);
        }
        const auto required = requiredStringArgument(name, arguments);
        checkRefusal(required, name);
        if (required) {
            checkText(*required);
        }
    }
    // The result holds an optional number, so the requirement below passes on a refusal or an
    // absent limit, and only a present value must be at least 1.
    const auto limit = positiveIntegerArgument("limit", arguments);
    checkRefusal(limit, "limit");
    require(!limit || !*limit || **limit >= 1, "a limit is 1 or more");
    checkRefusal(boolArgument("verify", arguments), "verify");
    checkRefusal(dateRangeArgument(arguments), "dateRange");
}

void readEachTool(const nlohmann::json& arguments, std::string_view name) {
    if (const auto apps = ListAppsArguments::read(arguments)) {
        checkText(apps->nameContains);
        if (apps->nameContains) {
            // A matcher is built from the accepted filter text. Matching the chosen name only
            // exercises the matcher and its result is ignored, while matching the filter text
            // against itself must succeed.
            const NameMatcher matcher(*apps->nameContains);
            (void)matcher.matches(name);
            require(matcher.matches(*apps->nameContains), "a name contains itself");
        }
    }
    if (const auto workflows = ListWorkflowsArguments::read(arguments)) {
        checkText(workflows->appID);
        checkText(workflows->nameContains);
    }
    if (const auto runs = ListRunsArguments::read(arguments)) {
        checkText(runs->appID);
        checkText(runs->workflowID);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto arguments = platform::mcp::parseJSON(text);
    // Input that is not JSON, or JSON that is not an object, ends the run early, so the readers
    // only ever see objects.
    if (!arguments || !arguments->is_object()) {
        return 0;
    }
    readEachArgument(*arguments);
    // A name to filter: the first string the arguments hold under "name".
    const auto name = arguments->value("name", nlohmann::json()).is_string()
                          ? arguments->at("name").get<std::string>()
                          : std::string("Café Zürich");
    // The name is the string under "name" when there is one; otherwise it is a fixed text with
    // accented letters, so the matcher always meets non-ASCII text.
    readEachTool(*arguments, name);
    return 0;
}
