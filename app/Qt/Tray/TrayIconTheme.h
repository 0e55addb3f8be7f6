#pragma once
// The icon theme the status-notifier item names its bolts from (IconName,
// with IconThemePath pointing at this folder). A host that looks names up
// and recolours icons draws the bolt in its panel's text colour; one that
// looks names up and recolours nothing shows the files' own colour.
//
// Each bolt is one SVG file of filled paths only (the idle outline is a ring
// path filled with the even-odd rule), named "<server id>-bolt-symbolic" and
// "<server id>-bolt-fill-symbolic". Both ways hosts recolour take it:
//   - the "-symbolic" ending, to hosts that refill every path with their
//     text colour (a stroked outline would come out as a solid bolt there:
//     hence the ring path);
//   - every path in the ColorScheme-Text class, filled with currentColor,
//     and a style element "current-color-scheme" that gives the class its
//     colour, to hosts that rewrite that style element.
//
// The folder is laid out as the hicolor theme is (hicolor/index.theme,
// hicolor/scalable/status/<name>.svg): hosts search the folder as one more
// place of the current theme and of hicolor. It is named "icons" (a host
// may take a path that ends otherwise for no theme at all) and lies in the
// program's data folder once installed, and beside the program in a build,
// where the build writes it.

#include <QByteArray>
#include <QColor>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// The files' own colour, for hosts that recolour nothing. No one colour
// stands out on every panel; this grey keeps 3:1 on the light panels and on
// the dark ones that hosts draw (3.25:1 against #EFEFEF, 3.28:1 against
// #353535, more against whiter and blacker ones), as near the middle of the
// two as a grey can be.
inline const QColor statusIconColor(0x84, 0x84, 0x84);

// The folder's name in the program's data folder and beside the program.
inline constexpr std::string_view statusIconThemeFolderName = "icons";

// The theme's name for the symbol `symbolName` ("bolt" gives
// "<server id>-bolt-symbolic", "bolt.fill" "<server id>-bolt-fill-symbolic").
[[nodiscard]] QString statusIconName(const std::string& symbolName);

// Where the file of `symbolName` lies inside the theme folder.
[[nodiscard]] QString statusIconFile(const std::string& symbolName);

// The SVG file of a bolt.
[[nodiscard]] QByteArray statusIconSvg(bool filled);

// Writes the theme into `folder` (made if missing): the index and both
// bolts. False when a file could not be written.
[[nodiscard]] bool writeStatusIconTheme(const QString& folder);

// The theme folder inside the first of `candidateFolders` that holds one.
[[nodiscard]] std::optional<QString> findStatusIconTheme(const std::vector<QString>& candidateFolders);

// This program's theme folder, for IconThemePath: the program's data folder
// first, then the folder beside the program. Empty when neither has one.
[[nodiscard]] QString statusIconThemePath();

}  // namespace orvanta
