#include "OrvantaMCPHost/Fixture/FixtureRules.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "OrvantaMCPService/CompanionJSON.h"

namespace orvanta {
namespace {

using nlohmann::json;

Expected<FixtureRule, std::string> parseRule(const json& rule, std::size_t index) {
    const std::string where = "rule " + std::to_string(index + 1) + ": ";
    if (!rule.is_object()) {
        return unexpected(where + "is not a JSON object.");
    }
    // Kept as written: it is compared with the asked request's JSON as a
    // value, so a rule with extra or null keys answers nothing rather than
    // being read leniently, and a rule no request can equal harms no other.
    auto request = rule.find("request");
    if (request == rule.end()) {
        return unexpected(where + "has no \"request\".");
    }
    if (!request->is_object()) {
        return unexpected(where + "\"request\" must be a JSON object.");
    }
    auto response = rule.find("response");
    if (response == rule.end()) {
        return unexpected(where + "has no \"response\".");
    }
    std::chrono::milliseconds delay{0};
    if (auto delayMs = rule.find("delayMs"); delayMs != rule.end() && !delayMs->is_null()) {
        const bool wholeAndNotNegative = delayMs->is_number_unsigned() ||
                                         (delayMs->is_number_integer() && delayMs->get<std::int64_t>() >= 0);
        if (!wholeAndNotNegative) {
            return unexpected(where + "\"delayMs\" must be a whole number of 0 or more.");
        }
        // Capped at a day: a longer wait is a mistake, and the cap keeps the duration from overflowing.
        constexpr std::uint64_t day = 24ull * 60 * 60 * 1000;
        delay = std::chrono::milliseconds(static_cast<std::int64_t>(std::min(delayMs->get<std::uint64_t>(), day)));
    }
    auto behaviour = FixtureAnswer::Behaviour::reply;
    for (const auto& [key, meaning] : {std::pair{"hang", FixtureAnswer::Behaviour::hang},
                                       std::pair{"disconnect", FixtureAnswer::Behaviour::disconnect}}) {
        auto flag = rule.find(key);
        if (flag == rule.end() || flag->is_null()) {
            continue;
        }
        if (!flag->is_boolean()) {
            return unexpected(where + "\"" + key + "\" must be true or false.");
        }
        if (flag->get<bool>()) {
            if (behaviour != FixtureAnswer::Behaviour::reply) {
                return unexpected(where + "cannot both hang and disconnect.");
            }
            behaviour = meaning;
        }
    }
    return FixtureRule{*request, *response, delay, behaviour};
}

std::string requestText(const AppRequest& request) {
    auto text = encodeMessage(request);
    return text ? *text : request.descriptionText();
}

}  // namespace

Expected<FixtureRules, std::string> FixtureRules::load(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return unexpected("Could not read the fixture rules " + path.string() + ".");
    }
    std::ostringstream text;
    text << file.rdbuf();
    auto rules = parse(text.str());
    if (!rules) {
        return unexpected(path.string() + ": " + rules.error());
    }
    return rules;
}

Expected<FixtureRules, std::string> FixtureRules::parse(std::string_view text) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::parse_error& error) {
        return unexpected(std::string("The fixture rules are not JSON: ") + error.what());
    }
    auto list = document.find("rules");  // end() for anything but an object
    if (list == document.end() || !list->is_array()) {
        return unexpected(std::string("The fixture rules must be an object with a \"rules\" array."));
    }
    std::vector<FixtureRule> rules;
    for (std::size_t index = 0; index < list->size(); ++index) {
        auto rule = parseRule((*list)[index], index);
        if (!rule) {
            return unexpected(std::move(rule).error());
        }
        rules.push_back(std::move(*rule));
    }
    return FixtureRules(std::move(rules));
}

FixtureAnswer FixtureRules::answer(const AppRequest& request) const {
    auto encoded = encodeJSON(request);
    if (encoded) {
        const json asked(*encoded);  // object equality ignores key order
        for (const FixtureRule& rule : rules_) {
            if (rule.request != asked) {
                continue;
            }
            auto reply = decodeJSON<AppResponse>(rule.response);
            if (!reply) {
                return {rule.behaviour, rule.delay,
                        unexpected(ServiceClientError::transport(ServiceRemoteError{reply.error().descriptionText()}))};
            }
            return {rule.behaviour, rule.delay, std::move(*reply)};
        }
    }
    return {FixtureAnswer::Behaviour::reply, std::chrono::milliseconds{0},
            AppResponse::failure(ServiceError::message("No fixture answers the request " + requestText(request)))};
}

}  // namespace orvanta
