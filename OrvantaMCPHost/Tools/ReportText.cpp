#include "OrvantaMCPHost/Tools/ReportText.h"

#include "platform/json/JSONText.h"

namespace orvanta {

ReportText::ReportText() {
    constexpr std::size_t typicalReport = 2048;
    text.reserve(typicalReport);
    quoted.reserve(typicalReport + typicalReport / 4);
}

void ReportText::appendPlain(std::string_view piece) {
    text += piece;
    quoted += piece;
}

void ReportText::appendNumber(double number) {
    const std::size_t start = text.size();
    platform::appendJSONNumber(text, number);
    quoted.append(text, start);
}

bool ReportText::appendString(std::string_view value) {
    const std::size_t start = text.size();
    if (!platform::appendJSONString(text, value)) {
        return false;
    }
    const std::string_view inside = std::string_view(text).substr(start + 1, text.size() - start - 2);
    if (inside.size() == value.size()) {
        // Nothing needed escaping once, so nothing does twice: most values.
        quoted.append(R"(\")").append(inside).append(R"(\")");
        return true;
    }
    // The inside escaped again between escaped quotes. The quotes
    // appendJSONString puts around it become those: a backslash goes before
    // the first, and the last is moved one place on to make room.
    quoted += '\\';
    platform::appendJSONString(quoted, inside);
    quoted.back() = '\\';
    quoted += '"';
    return true;
}

void ReportText::finish() { quoted += '"'; }

}  // namespace orvanta
