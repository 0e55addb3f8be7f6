/*
 * Each preview trait wraps one setting in a std::function that calls the matching trait struct's
 * apply on the widget. renderPreview applies the given traits in list order, polishes and lays out
 * the widget, and paints it into an ARGB image over the background colour. savePreview writes that
 * image to a file.
 */
#include "OrvantaDesign/PreviewTraits.h"

#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/DesignEnvironment.h"

#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QWidget>

namespace orvanta::design {

void AccessibilitySizeTrait::apply(QWidget* content) const
{
    setDynamicTypeSize(content, accessibilitySize);
}

void ColorSchemeTrait::apply(QWidget* content) const
{
    setColorScheme(content, colorScheme);
}

PreviewTrait PreviewTrait::accessibilitySize(DynamicTypeSize size)
{
    return PreviewTrait([trait = AccessibilitySizeTrait{size}](QWidget* content) { trait.apply(content); });
}

PreviewTrait PreviewTrait::colorScheme(ColorScheme scheme)
{
    return PreviewTrait([trait = ColorSchemeTrait{scheme}](QWidget* content) { trait.apply(content); });
}

PreviewTrait PreviewTrait::lightMode()
{
    return colorScheme(ColorScheme::light);
}

PreviewTrait PreviewTrait::darkMode()
{
    return colorScheme(ColorScheme::dark);
}

QImage renderPreview(QWidget& content, std::initializer_list<PreviewTrait> traits, QSize minimumSize)
{
    for (const PreviewTrait& trait : traits) {
        trait.apply(&content);
    }
    // Polishing and activating the layout before reading sizeHint lets style and trait changes
    // reach the size used below.
    content.ensurePolished();
    if (content.layout() != nullptr) {
        content.layout()->activate();
    }
    // expandedTo takes the larger value in each dimension. For example, a sizeHint of 200 x 40
    // with a minimumSize of 320 x 0 gives 320 x 40.
    content.resize(content.sizeHint().expandedTo(minimumSize).expandedTo(content.minimumSizeHint()));
    QImage image(content.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(DesignColor::Background::primary.resolve(&content));
    // Only DrawChildren is passed, without DrawWindowBackground, so the fill above is the
    // background behind the widget.
    content.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool savePreview(QWidget& content, std::initializer_list<PreviewTrait> traits, const QString& path,
                 QSize minimumSize)
{
    return renderPreview(content, traits, minimumSize).save(path);
}

}  // namespace orvanta::design
