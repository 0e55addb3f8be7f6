#pragma once
// Texts that catch a string writer or reader working eight bytes at a time:
// every byte that needs care, alone and in runs, at every offset around a
// word boundary, and well-formed and broken UTF-8 straddling one; and
// nlohmann's own writer, which the writers here must match byte for byte.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orvanta::platform {

// nlohmann's writer with writeJSON's settings.
inline std::string nlohmannText(const nlohmann::json& value) {
    return value.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}

// nlohmann's strict writer refuses text that is not UTF-8: a judge that
// shares no code with isUTF8.
inline bool nlohmannTakesAsUTF8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

inline std::vector<std::string> trickyStrings() {
    std::string everyControl;
    for (char c = 0; c < 0x20; ++c) {
        everyControl += c;
    }
    std::vector<std::string> texts = {
        "",
        everyControl,
        "\x7f plain DEL and ~",
        std::string(17, '"'),
        std::string(17, '\\'),
        std::string(17, '/'),
        "\"\\/\"\\/\"\\/\"\\/\"\\/",
        std::string(300, '\x01'),  // six bytes for each: the writer must make room as it goes
        "{\"apps\":[{\"bundleID\":\"com.example.sample\",\"id\":\"A1\",\"name\":\"Caf\xc3\xa9 Z\xc3\xbcrich\"}]}",
    };
    const std::vector<std::string> pieces = {
        std::string(1, '\0'), "\x1f", "\b", "\f", "\n", "\r", "\t", "\"", "\\", "/", "\x7f",
        // well-formed UTF-8 of every length, and the bounds of its ranges
        "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf",
        "\xee\x80\x80", "\xef\xbf\xbf", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf",
        // broken: stray continuation, cut short, overlong, surrogate, beyond U+10FFFF, never a lead
        "\x80", "\xbf", "\xc3", "\xe2\x82", "\xf0\x9f\x98", "\xc0\xaf", "\xc1\xbf", "\xe0\x80\xaf", "\xe0\x9f\xbf",
        "\xf0\x80\x80\xaf", "\xf0\x8f\xbf\xbf", "\xed\xa0\x80", "\xed\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80",
        "\xf8", "\xfe", "\xff", "\xc3\x41", "\xe2\x41\x82",
    };
    for (const auto& piece : pieces) {
        for (std::size_t before = 0; before <= 17; ++before) {
            texts.push_back(std::string(before, 'a') + piece);
            texts.push_back(std::string(before, 'a') + piece + "bcdefghij");
        }
        texts.push_back(piece + piece + piece + piece + piece + piece + piece + piece + piece);
    }
    return texts;
}

}  // namespace orvanta::platform
