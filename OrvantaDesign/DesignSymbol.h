#pragma once
// Symbol images drawn with QPainter: Linux has no system symbol catalogue, so
// the library draws the symbols it shows from vector paths on a 24-unit grid,
// crisp at every size from 16 px up.
//
// A name the library does not draw gets the fallback symbol, a dashed rounded
// square holding a question mark, so a missing drawing is visible and never a
// failure.

#include <QColor>
#include <QIcon>
#include <QRectF>

#include <QString>

#include <functional>
#include <string_view>

class QPainter;

namespace orvanta::design {

// Whether `symbolName` has a drawing of its own (else the fallback is drawn).
[[nodiscard]] bool isDrawnDesignSymbol(std::string_view symbolName);

// Draws the symbol centred in the largest square that fits `rect`.
void paintDesignSymbol(QPainter& painter, const QRectF& rect, std::string_view symbolName, const QColor& color);

// Paints a picture into `rect`, in device pixels, for the icon mode asked.
using IconDrawing = std::function<void(QPainter& painter, const QRectF& rect, QIcon::Mode mode)>;

// An icon drawn afresh by `draw` at whatever size and pixel density is asked,
// so it stays crisp where a bitmap would be scaled; `name` is its icon name.
[[nodiscard]] QIcon drawnIcon(IconDrawing draw, QString name = {});

// An icon that draws the symbol at whatever size is asked, in the application
// palette's text colour at the time it is drawn, so it follows a switch
// between light and dark palettes. Disabled mode uses the disabled text colour.
[[nodiscard]] QIcon designSymbolIcon(std::string_view symbolName);

// The same in one fixed colour, for surfaces whose background the palette
// does not describe (a tray panel, say).
[[nodiscard]] QIcon designSymbolIcon(std::string_view symbolName, const QColor& color);

}  // namespace orvanta::design
