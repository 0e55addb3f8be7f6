#pragma once
// The application version text shown in the menu title and recorded in the
// launch agent's identity.

#include <string>

namespace orvanta {

// "<short version> (<build>)" from the information dictionary, read each
// time; a part that is missing or not a text is "?".
[[nodiscard]] std::string versionText();

}  // namespace orvanta
