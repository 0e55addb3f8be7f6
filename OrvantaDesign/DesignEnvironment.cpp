/*
 * Keeps three settings per widget subtree: colour scheme, type size and reduce motion. Each is a
 * dynamic property, read from the nearest widget up the parent chain that holds one, else from an
 * application default. Setters store the value and send a registered event to the widget and its
 * descendants, or to every widget for an application-wide change, so that each of them can
 * restyle.
 */
#include "OrvantaDesign/DesignEnvironment.h"

#include <QApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <optional>

namespace orvanta::design {
namespace {

constexpr const char* colorSchemeProperty = "orvantaColorScheme";
constexpr const char* typeSizeProperty = "orvantaDynamicTypeSize";
constexpr const char* reduceMotionProperty = "orvantaReduceMotion";

// Application defaults, read when no widget on the way up holds a value.
std::atomic<DynamicTypeSize> applicationTypeSize{DynamicTypeSize::large};
std::atomic<bool> applicationReduceMotion{false};

// The value the nearest widget on the way up holds.
std::optional<int> inherited(const QWidget* widget, const char* property)
{
    // A value set on a window reaches each widget inside it, unless a nearer widget holds its own.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant value = w->property(property);
        if (value.isValid()) {
            // Each setting is stored as an int: an enum's value, or 0 and 1 for reduce motion.
            return value.toInt();
        }
    }
    return std::nullopt;
}

void notify(const QList<QWidget*>& widgets)
{
    QEvent change(designEnvironmentChangeEvent());
    for (QWidget* widget : widgets) {
        QApplication::sendEvent(widget, &change);
    }
}

void setAndNotify(QWidget* widget, const char* property, int value)
{
    widget->setProperty(property, value);
    // findChildren reaches every descendant, and any of them may inherit the new value.
    notify(QList<QWidget*>{widget} + widget->findChildren<QWidget*>());
}

}  // namespace

ColorScheme applicationColorScheme()
{
    // A window colour whose lightness is below 128, say 40, means dark.
    return QApplication::palette().color(QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

ColorScheme colorScheme(const QWidget* widget)
{
    const std::optional<int> value = inherited(widget, colorSchemeProperty);
    return value ? static_cast<ColorScheme>(*value) : applicationColorScheme();
}

DynamicTypeSize dynamicTypeSize(const QWidget* widget)
{
    const std::optional<int> value = inherited(widget, typeSizeProperty);
    return value ? static_cast<DynamicTypeSize>(*value) : applicationTypeSize.load();
}

bool reduceMotion(const QWidget* widget)
{
    const std::optional<int> value = inherited(widget, reduceMotionProperty);
    return value ? *value != 0 : applicationReduceMotion.load();
}

void setColorScheme(QWidget* widget, ColorScheme scheme)
{
    setAndNotify(widget, colorSchemeProperty, static_cast<int>(scheme));
}

void setDynamicTypeSize(QWidget* widget, DynamicTypeSize size)
{
    setAndNotify(widget, typeSizeProperty, static_cast<int>(size));
}

void setReduceMotion(QWidget* widget, bool reduce)
{
    setAndNotify(widget, reduceMotionProperty, reduce ? 1 : 0);
}

void setApplicationDynamicTypeSize(DynamicTypeSize size)
{
    applicationTypeSize = size;
    // Every widget gets the event, since any of them may fall back on the default.
    notify(QApplication::allWidgets());
}

void setApplicationReduceMotion(bool reduce)
{
    applicationReduceMotion = reduce;
    notify(QApplication::allWidgets());
}

QEvent::Type designEnvironmentChangeEvent()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool isDesignRestyleEvent(const QEvent* event)
{
    // Polish and a parent change also restyle, because a moved widget may now inherit another
    // environment.
    return event->type() == designEnvironmentChangeEvent() || event->type() == QEvent::Polish ||
           event->type() == QEvent::ParentChange;
}

}  // namespace orvanta::design
