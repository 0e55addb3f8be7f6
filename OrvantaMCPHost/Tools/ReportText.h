#pragma once
// A report's JSON text and the same text as a JSON string, written together:
// a tool answer carries both, and escaping the finished text a second time
// cost more than writing it. Structural tokens go to both (the copy's
// pre-escaped), each string value is escaped for the text and that result
// escaped again for the copy, so only the string values are scanned twice.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta {

// A field's `,"key":` and its escaped form, made once at compile time. Keys
// are plain identifiers: only their quotes need escaping.
template <std::size_t N>
struct KeyPieces {
    std::array<char, N + 4> plain{};
    std::array<char, N + 6> quoted{};

    constexpr explicit KeyPieces(std::string_view key) {
        auto to = std::ranges::copy(std::string_view(",\""), plain.begin()).out;
        to = std::ranges::copy(key, to).out;
        std::ranges::copy(std::string_view("\":"), to);
        to = std::ranges::copy(std::string_view(",\\\""), quoted.begin()).out;
        to = std::ranges::copy(key, to).out;
        std::ranges::copy(std::string_view("\\\":"), to);
    }
};

struct ReportText {
    std::string text;
    // `text` as a JSON string, quotes included: what appendJSONString writes of it.
    std::string quoted = "\"";

    // Room for a typical report at once, rather than growing through
    // doublings from a few bytes.
    ReportText();

    // Appends a piece that is the same in both: punctuation, numbers, true and false.
    void appendPlain(std::string_view piece);
    // Appends a finite number as appendJSONNumber writes it.
    void appendNumber(double number);
    // Appends `"key":`, after a comma unless it is the first.
    template <std::size_t N>
    void appendKey(const KeyPieces<N>& key, bool first) {
        const std::size_t skipped = first ? 1 : 0;
        text.append(key.plain.data() + skipped, key.plain.size() - skipped);
        quoted.append(key.quoted.data() + skipped, key.quoted.size() - skipped);
    }
    // Appends the value as a JSON string; false when it is not UTF-8.
    bool appendString(std::string_view value);
    // Closes the copy's quotes once the text is whole.
    void finish();

    friend bool operator==(const ReportText&, const ReportText&) = default;
};

}  // namespace orvanta
