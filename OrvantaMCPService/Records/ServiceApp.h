#pragma once
// One app known to the companion application.

#include <optional>
#include <string>

#include "platform/Date.h"

namespace orvanta {

struct ServiceApp {
    std::string id;
    std::string name;
    std::string bundleID;
    std::optional<std::string> iconTemplateURL;
    std::optional<Date> latestBuildDate;

    friend bool operator==(const ServiceApp&, const ServiceApp&) = default;
};

}  // namespace orvanta
