#include "OrvantaMCPHost/Fixture/FixtureRules.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "OrvantaMCPService/JSON/CompanionJSON.h"
#include "platform/mcp/JSONRPCCodec.h"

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

// Depth-limited like every JSON from outside: rules are copied and
// compared, and both recurse.
Expected<json, std::string> readDocument(std::string_view text) {
    if (auto document = platform::mcp::parseJSON(text)) {
        return std::move(*document);
    }
    try {
        const json unlimited = json::parse(text);  // only for the parser's account of what is wrong
    } catch (const json::exception& error) {  // a syntax error, or a number beyond double range
        return unexpected(std::string("The fixture rules are not JSON: ") + error.what());
    }
    return unexpected("The fixture rules nest deeper than " + std::to_string(platform::mcp::maxMessageDepth) +
                      " levels.");
}

// The wire text of the one request whose companion JSON equals the rule's
// request as a value; empty when no request's does.
std::string matchedText(const json& request) {
    auto decoded = decodeJSON<AppRequest>(request);
    if (!decoded || json(*encodeJSON(*decoded)) != request) {
        return {};
    }
    return *encodeMessage(*decoded);
}

// A reply that does not decode is a transport failure carrying the decoding failure's description.
std::shared_ptr<const Expected<AppResponse, ServiceClientError>> decodedReply(const json& response) {
    auto reply = decodeJSON<AppResponse>(response);
    if (!reply) {
        return std::make_shared<const Expected<AppResponse, ServiceClientError>>(
            unexpected(ServiceClientError::transport(ServiceRemoteError{reply.error().descriptionText()})));
    }
    return std::make_shared<const Expected<AppResponse, ServiceClientError>>(std::move(*reply));
}

// The reply's payload text; null when it cannot be written.
std::shared_ptr<const std::string> writtenPayload(const Expected<AppResponse, ServiceClientError>& reply) {
    auto text = reply ? encodeMessage(*reply)
                      : encodeMessage(AppResponse::failure(ServiceError::message(reply.error().errorDescription())));
    return text ? std::make_shared<const std::string>(std::move(*text)) : nullptr;
}

}  // namespace

FixtureRules::FixtureRules(std::vector<FixtureRule> rules) : rules_(std::move(rules)) {
    replies_.reserve(rules_.size());
    payloads_.reserve(rules_.size());
    requestTexts_.reserve(rules_.size());
    for (const FixtureRule& rule : rules_) {
        replies_.push_back(decodedReply(rule.response));
        payloads_.push_back(writtenPayload(*replies_.back()));
        requestTexts_.push_back(matchedText(rule.request));
    }
}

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
    auto document = readDocument(text);
    if (!document) {
        return unexpected(std::move(document).error());
    }
    auto list = document->find("rules");  // end() for anything but an object
    if (list == document->end() || !list->is_array()) {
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

std::string requestText(const AppRequest& request) {
    auto text = encodeMessage(request);
    return text ? std::move(*text) : request.descriptionText();
}

FixtureAnswer FixtureRules::answer(const AppRequest& request) const { return answer(requestText(request)); }

FixtureAnswer FixtureRules::answer(std::string_view requestText) const {
    for (std::size_t index = 0; index < rules_.size(); ++index) {
        if (!requestTexts_[index].empty() && requestTexts_[index] == requestText) {  // empty: no request equals it
            return {rules_[index].behaviour, rules_[index].delay, replies_[index], payloads_[index]};
        }
    }
    auto unanswered = std::make_shared<const Expected<AppResponse, ServiceClientError>>(
        AppResponse::failure(ServiceError::message("No fixture answers the request " + std::string(requestText))));
    auto payload = writtenPayload(*unanswered);
    return {FixtureAnswer::Behaviour::reply, std::chrono::milliseconds{0}, std::move(unanswered), std::move(payload)};
}

}  // namespace orvanta
