#pragma once
// Canned companion answers from a rules file:
//   {"rules":[{"request": <AppRequest JSON>, "response": <AppResponse JSON>,
//              "delayMs": <optional whole number>,
//              "hang": <optional true: never answer>,
//              "disconnect": <optional true: drop the connection instead>}, …]}
// The first rule whose request equals the asked request's companion JSON as
// a JSON value (key order ignored, nothing else) answers it. A
// response is decoded and written as payload text once, when the rules are
// made; a reply that the real decoding refuses is kept as that failure and
// answered only when used.

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "OrvantaMCPHost/Fixture/FixtureAnswer.h"
#include "OrvantaMCPService/Records/AppRequest.h"
#include "platform/Expected.h"

namespace orvanta {

struct FixtureRule {
    nlohmann::json request;   // as written in the file: a JSON object
    nlohmann::json response;  // as written in the file
    std::chrono::milliseconds delay{0};
    FixtureAnswer::Behaviour behaviour = FixtureAnswer::Behaviour::reply;
};

// A request as the rules match and name it: its wire text, or its
// description when it cannot be written.
[[nodiscard]] std::string requestText(const AppRequest& request);

class FixtureRules {
public:
    explicit FixtureRules(std::vector<FixtureRule> rules);

    // Fails with a sentence naming the file and what is wrong with it.
    [[nodiscard]] static Expected<FixtureRules, std::string> load(const std::filesystem::path& path);
    // Fails with a sentence naming the rule and what is wrong with it.
    [[nodiscard]] static Expected<FixtureRules, std::string> parse(std::string_view text);

    [[nodiscard]] const std::vector<FixtureRule>& rules() const { return rules_; }

    // The first matching rule's reply, decoded through the companion
    // decoding: a reply that does not decode is a transport failure carrying
    // the decoding failure's description. Without a matching rule the reply
    // is a failure "No fixture answers the request <request JSON>".
    [[nodiscard]] FixtureAnswer answer(const AppRequest& request) const;
    // The same for the request's text (requestText()), when it is at hand.
    [[nodiscard]] FixtureAnswer answer(std::string_view requestText) const;

private:
    std::vector<FixtureRule> rules_;
    // Each rule's reply as answer() hands it out, decoded and written once:
    // decoding and writing cost more than the rest of a fixture answer.
    std::vector<std::shared_ptr<const Expected<AppResponse, ServiceClientError>>> replies_;
    std::vector<std::shared_ptr<const std::string>> payloads_;
    // Each rule's request as the wire text of the request that equals it, so
    // a request is matched by its text alone, with no tree built per request.
    std::vector<std::string> requestTexts_;
};

}  // namespace orvanta
