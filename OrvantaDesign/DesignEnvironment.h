#pragma once
// What a view is shown in, inherited down the widget tree: colour scheme,
// text size and the reduce-motion setting. A widget that sets a value holds
// it for itself and every descendant that sets none; the top of the tree
// falls back to the application's defaults.
//
// Library widgets restyle themselves when designEnvironmentChangeEvent()
// reaches them: the setters send it to the widget and all its descendants.

#include "OrvantaDesign/ColorScheme.h"
#include "OrvantaDesign/DynamicTypeSize.h"

#include <QEvent>

class QWidget;

namespace orvanta::design {

[[nodiscard]] ColorScheme colorScheme(const QWidget* widget);
[[nodiscard]] DynamicTypeSize dynamicTypeSize(const QWidget* widget);
[[nodiscard]] bool reduceMotion(const QWidget* widget);

void setColorScheme(QWidget* widget, ColorScheme scheme);
void setDynamicTypeSize(QWidget* widget, DynamicTypeSize size);
void setReduceMotion(QWidget* widget, bool reduce);

// The defaults where no widget on the way up sets a value: the colour scheme
// of the application palette (dark when its window colour is dark), `large`
// and no reduced motion unless changed here (which restyles every widget).
[[nodiscard]] ColorScheme applicationColorScheme();
void setApplicationDynamicTypeSize(DynamicTypeSize size);
void setApplicationReduceMotion(bool reduce);

[[nodiscard]] QEvent::Type designEnvironmentChangeEvent();

// True for the events after which a library widget restyles: an environment
// change, its first polish, or a new parent.
[[nodiscard]] bool isDesignRestyleEvent(const QEvent* event);

}  // namespace orvanta::design
