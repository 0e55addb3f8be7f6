// The fixture rules reader over any file text, and the answers of the rules
// it accepts: the request each rule names gets a decoded reply or a failure
// saying why.
//
// Input: the rules file's text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "OrvantaMCPHost/Fixture/FixtureRules.h"
#include "OrvantaMCPService/JSON/CompanionJSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvanta;
    using orvanta::fuzz::require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto rules = FixtureRules::parse(text);
    if (!rules) {
        require(!rules.error().empty(), "a refused file gets a sentence");
        return 0;
    }
    for (const auto& rule : rules->rules()) {
        require(rule.delay.count() >= 0, "a delay is never negative");
        const auto request = decodeJSON<AppRequest>(rule.request);
        if (!request) {
            continue;
        }
        const auto answer = rules->answer(*request);
        if (!*answer.reply) {
            require(!answer.reply->error().descriptionText().empty(), "a failed answer says why");
        }
        const auto again = rules->answer(*request).payload;
        require(again && answer.payload ? *again == *answer.payload : again == answer.payload,
                "a request is answered with the same text every time");
    }
    return 0;
}
