#pragma once
// The session-id source of a transport: the id the endpoint chose before the
// transport existed, every time it is asked.

#include <string>

namespace orvanta {

struct FixedSessionIDGenerator {
    std::string sessionID;
    [[nodiscard]] std::string operator()() const { return sessionID; }
};

}  // namespace orvanta
