/*
 * Decides Qt's platform list and X display without Qt: platformsAsked() gathers the candidates,
 * and chooseWindowSystem() runs each one through the probe. Platforms with no problem are joined
 * by ';' into the choice; the reasons for the rest are joined by "; " and returned only when
 * nothing answered.
 */
#include "app/WindowSystemChoice.h"

#include <algorithm>

#include "app/DesktopSession.h"
#include "platform/Environment.h"

namespace orvanta {

namespace {

// Empty pieces are dropped, so "xcb;;offscreen;" gives {"xcb", "offscreen"}. Trace "a;b": start 0,
// end 1 takes "a"; start 2, npos is clamped to 3 and takes "b"; start 4 is past the size and the
// loop stops.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

std::optional<std::string> nonEmpty(const std::optional<std::string>& value) {
    return value && !value->empty() ? value : std::nullopt;
}

// The first value that is there and not empty.
std::optional<std::string> firstGiven(const std::optional<std::string>& first, const std::optional<std::string>& second) {
    // The first value wins only when it is non-empty; otherwise the second is used, or nothing
    // when it is empty too.
    return nonEmpty(first) ? first : nonEmpty(second);
}

std::optional<std::string> xDisplayOf(const WindowSystemRequest& request) {
    return firstGiven(request.options.display, request.displayVariable);
}

std::vector<std::string> platformsAsked(const WindowSystemRequest& request) {
    // An explicit list, from -platform or else QT_QPA_PLATFORM, is taken as given. Only without
    // one are the platforms guessed, Wayland first and then X11.
    if (const auto list = firstGiven(request.options.platform, request.platformVariable)) {
        return split(*list, ';');
    }
    std::vector<std::string> platforms;
    if (request.waylandSession) {
        platforms.emplace_back("wayland");
    }
    if (xDisplayOf(request)) {
        platforms.emplace_back("xcb");
    }
    return platforms;
}

bool isX11(const std::string& platform) {
    // Qt's options after ':' are ignored, so "xcb:foo" counts as X11.
    return platform.substr(0, platform.find(':')) == "xcb";
}

}  // namespace

WindowSystemRequest WindowSystemRequest::withEnvironment(WindowSystemOptions options) {
    return {.options = std::move(options),
            .platformVariable = platform::nonEmptyVariable("QT_QPA_PLATFORM"),
            .displayVariable = platform::nonEmptyVariable("DISPLAY"),
            .waylandSession = orvanta::waylandSession()};
}

std::vector<std::string> WindowSystem::qtArguments() const {
    // For example, {"-platform", "xcb;offscreen", "-display", ":0"}.
    std::vector<std::string> arguments{"-platform", platforms};
    if (display) {
        arguments.insert(arguments.end(), {"-display", *display});
    }
    return arguments;
}

WindowSystemChoice chooseWindowSystem(const WindowSystemRequest& request, const PlatformProbe& probe) {
    const auto asked = platformsAsked(request);
    if (asked.empty()) {
        return unexpected(std::string("neither DISPLAY nor WAYLAND_DISPLAY is set"));
    }
    const auto xDisplay = xDisplayOf(request);
    WindowSystem usable;
    std::string problems;
    for (const auto& platform : asked) {
        // An X11 platform with no X display is refused without calling the probe.
        const auto problem = isX11(platform) && !xDisplay ? std::optional<std::string>("DISPLAY is not set")
                                                          : probe(platform, xDisplay.value_or(""));
        if (problem) {
            problems += problems.empty() ? "" : "; ";
            problems += *problem;
            continue;
        }
        usable.platforms += usable.platforms.empty() ? "" : ";";
        usable.platforms += platform;
        if (isX11(platform)) {
            // The display is kept only when an X11 platform answers, so a Wayland-only choice
            // passes no -display.
            usable.display = xDisplay;
        }
    }
    if (usable.platforms.empty()) {
        return unexpected(std::move(problems));
    }
    return usable;
}

}  // namespace orvanta
