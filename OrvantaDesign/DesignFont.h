#pragma once
// Font tokens: the system font of a text style, so its size follows the
// text-size setting of the widget it is shown in. Only the tokens that name a
// weight set one; the others keep their style's own.

#include "OrvantaDesign/DynamicTypeSize.h"

#include <QFont>

#include <optional>

class QWidget;

namespace orvanta::design {

enum class DesignTextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
};

enum class DesignFontDesign { standard, monospaced };

// The point size of `style` at the default text size.
[[nodiscard]] double basePointSize(DesignTextStyle style);

struct DesignFontToken {
    DesignTextStyle style;
    std::optional<QFont::Weight> weight;
    DesignFontDesign design = DesignFontDesign::standard;

    [[nodiscard]] QFont resolve(DynamicTypeSize size) const;
    // At the text size `widget` is shown in.
    [[nodiscard]] QFont resolve(const QWidget* widget) const;

    friend bool operator==(const DesignFontToken&, const DesignFontToken&) = default;
};

namespace DesignFont {
inline constexpr DesignFontToken largeTitle{DesignTextStyle::largeTitle, QFont::Bold};
inline constexpr DesignFontToken title{DesignTextStyle::title, QFont::DemiBold};
inline constexpr DesignFontToken title2{DesignTextStyle::title2, QFont::DemiBold};
inline constexpr DesignFontToken title3{DesignTextStyle::title3, QFont::Medium};
inline constexpr DesignFontToken headline{DesignTextStyle::headline, QFont::DemiBold};
inline constexpr DesignFontToken body{DesignTextStyle::body, std::nullopt};
inline constexpr DesignFontToken callout{DesignTextStyle::callout, std::nullopt};
inline constexpr DesignFontToken subheadline{DesignTextStyle::subheadline, std::nullopt};
inline constexpr DesignFontToken footnote{DesignTextStyle::footnote, std::nullopt};
inline constexpr DesignFontToken caption{DesignTextStyle::caption, std::nullopt};
namespace Mono {
inline constexpr DesignFontToken body{DesignTextStyle::body, std::nullopt, DesignFontDesign::monospaced};
inline constexpr DesignFontToken callout{DesignTextStyle::callout, std::nullopt, DesignFontDesign::monospaced};
inline constexpr DesignFontToken caption{DesignTextStyle::caption, std::nullopt, DesignFontDesign::monospaced};
}  // namespace Mono
}  // namespace DesignFont

}  // namespace orvanta::design
