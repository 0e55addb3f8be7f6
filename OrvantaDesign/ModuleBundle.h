#pragma once
// The library's resource bundle: a folder named OrvantaDesign_OrvantaDesign.bundle
// holding the colour assets (Colors.json, a light and a dark value per name)
// and the compiled translations of the library's texts
// (OrvantaDesign_<language>.qm).
//
// It is looked for in three folders, in order: the application's data folder
// (<executable folder>/../share/<executable name>), the folder of the library
// itself (found with dladdr), and the executable's own folder. The first that
// holds the bundle wins; with none, the process stops, since the application
// was packaged without the library's resources.

#include "OrvantaDesign/ColorScheme.h"

#include <QColor>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace orvanta::design {

inline constexpr std::string_view moduleBundleFolderName = "OrvantaDesign_OrvantaDesign.bundle";

class ModuleBundle {
public:
    // Reads the bundle folder at `path`; a missing or malformed colour file
    // leaves the bundle without colours.
    explicit ModuleBundle(const QString& path);

    [[nodiscard]] const QString& path() const { return path_; }

    // The asset's value for `scheme`; an asset the bundle lacks reads as an
    // invalid QColor (which Qt paints black).
    [[nodiscard]] QColor color(std::string_view assetName, ColorScheme scheme) const;

    // The translation of `key` for `locale` (its full name first, then its
    // language); the key itself when there is none.
    [[nodiscard]] QString localizedString(const QString& key, const QLocale& locale) const;

private:
    struct ColorAsset {
        QColor light;
        QColor dark;
    };

    QString path_;
    QHash<QString, ColorAsset> colors_;
    std::map<QString, std::unique_ptr<QTranslator>> translators_;  // by locale or language name
};

// The three candidate folders in search order (those that cannot be worked
// out are left out).
[[nodiscard]] std::vector<QString> moduleBundleCandidates();

// The bundle folder inside the first candidate that holds one.
[[nodiscard]] std::optional<QString> findModuleBundle(const std::vector<QString>& candidateFolders);

// The bundle of `candidateFolders`; stops the process with "unable to find
// bundle named OrvantaDesign_OrvantaDesign" when none holds one.
[[nodiscard]] std::unique_ptr<ModuleBundle> openModuleBundle(const std::vector<QString>& candidateFolders);

// The library's bundle, found on first use (safe from any thread) and kept.
[[nodiscard]] const ModuleBundle& moduleBundle();

}  // namespace orvanta::design
