#include "OrvantaMCPHost/Tools/ToolResult.h"

#include "platform/mcp/JSONRPCCodec.h"

namespace orvanta {

ToolResult ToolResult::success(std::string reportText) {
    std::string quotedText;
    platform::mcp::appendJSONString(quotedText, reportText);
    return ToolResult{std::move(reportText), std::move(quotedText), true, false};
}

ToolResult ToolResult::success(ReportText report) {
    return ToolResult{std::move(report.text), std::move(report.quoted), true, false};
}

ToolResult ToolResult::failure(std::string sentence) { return ToolResult{std::move(sentence), {}, false, true}; }

std::optional<nlohmann::json> ToolResult::structuredContent() const {
    if (!isStructured) {
        return std::nullopt;
    }
    return nlohmann::json::parse(text);
}

nlohmann::json ToolResult::toJSON() const {
    nlohmann::json result = nlohmann::json::object();
    result["content"] = nlohmann::json::array({{{"type", "text"}, {"text", text}}});
    if (auto structured = structuredContent()) {
        result["structuredContent"] = std::move(*structured);
    }
    if (isError) {
        result["isError"] = true;
    }
    return result;
}

std::string ToolResult::toJSONText() const {
    static constexpr std::string_view head = R"({"content":[{"text":)";
    static constexpr std::string_view contentEnd = R"(,"type":"text"}])";
    static constexpr std::string_view errorFlag = R"(,"isError":true)";
    static constexpr std::string_view structuredKey = R"(,"structuredContent":)";
    std::string written;
    written.reserve(head.size() + contentEnd.size() + structuredKey.size() + text.size() + quotedText.size() + 16);
    written += head;
    if (isStructured) {
        written += quotedText;
    } else {
        platform::mcp::appendJSONString(written, text);
    }
    written += contentEnd;
    if (isError) {
        written += errorFlag;
    }
    if (isStructured) {
        written += structuredKey;
        written += text;
    }
    written += '}';
    return written;
}

}  // namespace orvanta
