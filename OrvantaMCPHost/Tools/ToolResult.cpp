#include "OrvantaMCPHost/Tools/ToolResult.h"

namespace orvanta {

ToolResult ToolResult::success(std::string text, nlohmann::json structuredContent) {
    return ToolResult{std::move(text), std::move(structuredContent), false};
}

ToolResult ToolResult::failure(std::string sentence) {
    return ToolResult{std::move(sentence), std::nullopt, true};
}

nlohmann::json ToolResult::toJSON() const {
    nlohmann::json result = nlohmann::json::object();
    result["content"] = nlohmann::json::array({{{"type", "text"}, {"text", text}}});
    if (structuredContent) {
        result["structuredContent"] = *structuredContent;
    }
    if (isError) {
        result["isError"] = true;
    }
    return result;
}

}  // namespace orvanta
