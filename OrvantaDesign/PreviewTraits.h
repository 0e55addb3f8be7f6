#pragma once
// Previews of the library's widgets at a chosen text size and colour scheme,
// rendered to an image for a person to look at. A trait changes only what it
// names: the size trait no colours, the scheme trait no sizes.

#include "OrvantaDesign/ColorScheme.h"
#include "OrvantaDesign/DynamicTypeSize.h"

#include <QImage>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

class QWidget;

namespace orvanta::design {

struct AccessibilitySizeTrait {
    DynamicTypeSize accessibilitySize;
    void apply(QWidget* content) const;
};

struct ColorSchemeTrait {
    ColorScheme colorScheme;
    void apply(QWidget* content) const;
};

// One trait of a preview, made from either modifier above.
class PreviewTrait {
public:
    [[nodiscard]] static PreviewTrait accessibilitySize(DynamicTypeSize size);
    [[nodiscard]] static PreviewTrait lightMode();
    [[nodiscard]] static PreviewTrait darkMode();

    void apply(QWidget* content) const { apply_(content); }

private:
    explicit PreviewTrait(std::function<void(QWidget*)> apply) : apply_(std::move(apply)) {}
    [[nodiscard]] static PreviewTrait colorScheme(ColorScheme scheme);

    std::function<void(QWidget*)> apply_;
};

// Applies the traits to `content`, lays it out at its preferred size (at
// least `minimumSize`) and renders it over the scheme's primary background.
[[nodiscard]] QImage renderPreview(QWidget& content, std::initializer_list<PreviewTrait> traits,
                                   QSize minimumSize = {});

// The same, saved as a PNG at `path`; false when it cannot be written.
bool savePreview(QWidget& content, std::initializer_list<PreviewTrait> traits, const QString& path,
                 QSize minimumSize = {});

}  // namespace orvanta::design
