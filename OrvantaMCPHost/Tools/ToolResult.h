#pragma once
// The result of one tools/call, in the two shapes the tools build: a success
// with the report as text and as structured content, or a failure with one
// sentence and the error flag.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace orvanta {

struct ToolResult {
    std::string text;
    std::optional<nlohmann::json> structuredContent;
    bool isError = false;

    // `text` is `structuredContent` as the report writer writes it.
    [[nodiscard]] static ToolResult success(std::string text, nlohmann::json structuredContent);
    [[nodiscard]] static ToolResult failure(std::string sentence);

    // {"content":[{"type":"text","text":…}], then "structuredContent" when
    // there is one and "isError":true for a failure; false is never written.
    [[nodiscard]] nlohmann::json toJSON() const;
    // toJSON() as it goes on the wire (compact, keys in byte order), written
    // around the report text: the structured content is that text, so the
    // report is written once.
    [[nodiscard]] std::string toJSONText() const;

    friend bool operator==(const ToolResult&, const ToolResult&) = default;
};

}  // namespace orvanta
