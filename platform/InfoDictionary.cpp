/*
 * Serves the information dictionary from the build constants unless a ScopedMainBundleInfo has put
 * a replacement in place. One mutex guards the replacement, and each read returns a copy made
 * under it. Scoped replacements form a stack through each object's previous_, so they must end in
 * reverse order of creation.
 */
#include "platform/InfoDictionary.h"

#include "platform/BuildInfo.h"

#include <mutex>

namespace orvanta::platform {
namespace {

struct Override {
    std::mutex mutex;
    std::optional<nlohmann::json> replacement;
};

Override& activeOverride() {
    static Override instance;
    return instance;
}

nlohmann::json builtInfo() {
    return nlohmann::json{
        {"CFBundleIdentifier", build::serverBundleIdentifier},
        {"CFBundleShortVersionString", build::shortVersion},
        {"CFBundleVersion", build::buildVersion},
    };
}

}  // namespace

nlohmann::json mainBundleInfo() {
    Override& current = activeOverride();
    std::lock_guard lock(current.mutex);
    // A replacement holding JSON null still counts as present and is returned as is; that is how
    // mainBundleInfo() can yield null.
    return current.replacement ? *current.replacement : builtInfo();
}

std::optional<std::string> mainBundleString(std::string_view key) {
    return infoString(mainBundleInfo(), key);
}

std::optional<std::string> infoString(const nlohmann::json& info, std::string_view key) {
    if (!info.is_object()) return std::nullopt;
    const auto found = info.find(key);
    if (found == info.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

ScopedMainBundleInfo::ScopedMainBundleInfo(nlohmann::json replacement) {
    Override& current = activeOverride();
    std::lock_guard lock(current.mutex);
    // previous_ receives the outer replacement, or nullopt when the built dictionary was in force,
    // and the destructor puts it back.
    previous_ = std::exchange(current.replacement, std::move(replacement));
}

ScopedMainBundleInfo::~ScopedMainBundleInfo() {
    Override& current = activeOverride();
    std::lock_guard lock(current.mutex);
    current.replacement = std::move(previous_);
}

}  // namespace orvanta::platform
