#pragma once
// A JSON value written once as compact text (as writeJSON writes it), so that
// an answer can be framed around it without building or writing it again.

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace orvanta::platform::mcp {

class WrittenJSON {
public:
    // Writes `value` with writeJSON.
    WrittenJSON(const nlohmann::json& value);  // NOLINT: implicit, so handlers may return plain values
    // Text the caller has written exactly as writeJSON would.
    [[nodiscard]] static WrittenJSON fromText(std::string text) { return WrittenJSON(std::move(text)); }

    [[nodiscard]] const std::string& text() const& { return text_; }
    [[nodiscard]] std::string text() && { return std::move(text_); }

    friend bool operator==(const WrittenJSON&, const WrittenJSON&) = default;

private:
    explicit WrittenJSON(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace orvanta::platform::mcp
