#include "OrvantaMCPHost/Tools/ToolResult.h"

#include "platform/mcp/JSONRPCCodec.h"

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

std::string ToolResult::toJSONText() const {
    std::string written;
    written.reserve(2 * text.size() + 96);
    written += R"({"content":[{"text":)";
    platform::mcp::appendJSONString(written, text);
    written += R"(,"type":"text"}])";
    if (isError) {
        written += R"(,"isError":true)";
    }
    if (structuredContent) {
        written += R"(,"structuredContent":)";
        written += text;
    }
    written += '}';
    return written;
}

}  // namespace orvanta
