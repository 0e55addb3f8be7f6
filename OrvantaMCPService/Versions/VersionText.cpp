#include "OrvantaMCPService/Versions/VersionText.h"

#include "platform/InfoDictionary.h"

namespace orvanta {

std::string versionText() {
    const auto info = platform::mainBundleInfo();  // once, so both parts come from one dictionary
    const auto shortVersion = platform::infoString(info, "CFBundleShortVersionString").value_or("?");
    const auto build = platform::infoString(info, "CFBundleVersion").value_or("?");
    return shortVersion + " (" + build + ")";
}

}  // namespace orvanta
