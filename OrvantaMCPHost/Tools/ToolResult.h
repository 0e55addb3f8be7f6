#pragma once
// The result of one tools/call, in the two shapes the tools build: a success
// with the report as text and as structured content, or a failure with one
// sentence and the error flag.

#include <string>

#include "OrvantaMCPHost/Tools/ReportText.h"

namespace orvanta {

struct ToolResult {
    std::string text;
    // A report's text as a JSON string, quotes included, for the content
    // entry; written with the report. Empty for a failure, escaped when sent.
    std::string quotedText;
    // The text is a report, sent again as the structured content; the report
    // is kept only as its text, so it is written once and never held as a tree.
    bool isStructured = false;
    bool isError = false;

    [[nodiscard]] static ToolResult success(ReportText report);
    [[nodiscard]] static ToolResult failure(std::string sentence);

    // {"content":[{"type":"text","text":…}], then "structuredContent" (the
    // report text again) when there is one and "isError":true for a failure;
    // false is never written. Compact, keys in byte order, written around
    // the report text.
    [[nodiscard]] std::string toJSONText() const;

    friend bool operator==(const ToolResult&, const ToolResult&) = default;
};

}  // namespace orvanta
