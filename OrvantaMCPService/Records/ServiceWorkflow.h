#pragma once
// One workflow of an app.

#include <optional>
#include <string>

#include "platform/Date.h"

namespace orvanta {

struct ServiceWorkflow {
    // A toolchain or host version as the build service names it. Both fields
    // absent is still a version, distinct from no version at all.
    struct Version {
        std::optional<std::string> name;
        std::optional<std::string> version;

        friend bool operator==(const Version&, const Version&) = default;
    };

    std::string id;
    std::string name;
    std::string appID;
    std::string appName;
    bool isEnabled = false;
    std::optional<std::string> description;
    std::optional<Version> xcodeVersion;
    std::optional<Version> macOSVersion;
    std::optional<std::string> scmRepositoryID;
    std::optional<Date> lastModifiedDate;

    friend bool operator==(const ServiceWorkflow&, const ServiceWorkflow&) = default;
};

}  // namespace orvanta
