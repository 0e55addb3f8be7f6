#pragma once
// Colour tokens: each names a colour asset of the library's bundle, with a
// light and a dark value. Resolving the first colour opens the bundle.

#include "OrvantaDesign/ColorScheme.h"

#include <QColor>

#include <string_view>

class QWidget;

namespace orvanta::design {

struct DesignColorToken {
    std::string_view assetName;

    [[nodiscard]] QColor resolve(ColorScheme scheme) const;
    // In the colour scheme `widget` is shown in.
    [[nodiscard]] QColor resolve(const QWidget* widget) const;
};

namespace DesignColor {
namespace Background {
inline constexpr DesignColorToken primary{"BackgroundPrimary"};
inline constexpr DesignColorToken secondary{"BackgroundSecondary"};
inline constexpr DesignColorToken elevated{"BackgroundElevated"};
}  // namespace Background
namespace Text {
inline constexpr DesignColorToken primary{"TextPrimary"};
inline constexpr DesignColorToken secondary{"TextSecondary"};
inline constexpr DesignColorToken tertiary{"TextTertiary"};
}  // namespace Text
namespace Status {
inline constexpr DesignColorToken success{"Success"};
inline constexpr DesignColorToken warning{"Warning"};
inline constexpr DesignColorToken error{"Error"};
inline constexpr DesignColorToken info{"Info"};
}  // namespace Status
namespace Syntax {
inline constexpr DesignColorToken keyword{"SyntaxKeyword"};
inline constexpr DesignColorToken string{"SyntaxString"};
inline constexpr DesignColorToken comment{"SyntaxComment"};
inline constexpr DesignColorToken number{"SyntaxNumber"};
}  // namespace Syntax
inline constexpr DesignColorToken accent{"Accent"};
inline constexpr DesignColorToken border{"Border"};
}  // namespace DesignColor

}  // namespace orvanta::design
