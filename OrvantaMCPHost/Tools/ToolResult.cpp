/*
 * Makes success and failure results, and writes one as compact JSON by joining fixed fragments
 * around its text, so a report is copied in as written instead of being rebuilt as a tree.
 */
#include "OrvantaMCPHost/Tools/ToolResult.h"

#include "platform/mcp/JSONRPCCodec.h"

namespace orvanta {

ToolResult ToolResult::success(ReportText report) {
    return ToolResult{std::move(report.text), std::move(report.quoted), true, false};
}

ToolResult ToolResult::failure(std::string sentence) { return ToolResult{std::move(sentence), {}, false, true}; }

std::string ToolResult::toJSONText() const {
    static constexpr std::string_view head = R"({"content":[{"text":)";
    static constexpr std::string_view contentEnd = R"(,"type":"text"}])";
    static constexpr std::string_view errorFlag = R"(,"isError":true)";
    static constexpr std::string_view structuredKey = R"(,"structuredContent":)";
    std::string written;
    written.reserve(head.size() + contentEnd.size() + structuredKey.size() + text.size() + quotedText.size() + 16);
    written += head;
    // A report's text arrives already quoted; a failure sentence is escaped here.
    if (isStructured) {
        written += quotedText;
    } else {
        platform::mcp::appendJSONString(written, text);
    }
    written += contentEnd;
    // Written before structuredContent so that the keys stay in byte order.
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
