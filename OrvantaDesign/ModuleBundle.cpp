/*
 * Finds and loads the library's resource folder. Candidate folders come from the running
 * executable (through /proc/self/exe) and from the file holding this code (through dladdr). The
 * first candidate that contains the bundle folder is opened, and its colour file and translation
 * files are read once into tables. moduleBundle keeps that bundle in a function-local static, so
 * the search and reading happen on the first call only. After that, color and localizedString only
 * look things up in the tables built by the constructor.
 */
#include "OrvantaDesign/ModuleBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace orvanta::design {
namespace {

// Besides selecting the .qm files, this prefix is cut off each file name to get the locale key
// under which its translator is stored.
const QString translationPrefix = QStringLiteral("OrvantaDesign_");
const char* const translationContext = "OrvantaDesign";

QString folderName()
{
    return QString::fromUtf8(moduleBundleFolderName.data(), qsizetype(moduleBundleFolderName.size()));
}

// The folder that holds this library's code.
std::optional<QString> libraryFolder()
{
    Dl_info info{};
    // dladdr reports the file that contains the given address, so the address of a function
    // defined here leads to this library's own file. A failed lookup or a missing file name leaves
    // this candidate out.
    if (dladdr(reinterpret_cast<const void*>(&moduleBundleCandidates), &info) == 0 || info.dli_fname == nullptr) {
        return std::nullopt;
    }
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

std::optional<QFileInfo> executable()
{
    std::error_code error;
    // On Linux this link names the running program. Where it cannot be read, the error is set, and
    // both candidates derived from the program are left out.
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return QFileInfo(QString::fromStdString(path.string()));
}

}  // namespace

ModuleBundle::ModuleBundle(const QString& path) : path_(path)
{
    QFile file(QDir(path).filePath(QStringLiteral("Colors.json")));
    if (file.open(QIODevice::ReadOnly)) {
        // A malformed document, or one whose top level is not an object, yields an empty object
        // and so no colours. An entry that is not an object, or that lacks "light" or "dark", gets
        // invalid colours.
        const QJsonObject assets = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = assets.begin(); it != assets.end(); ++it) {
            const QJsonObject variants = it.value().toObject();
            colors_.insert(it.key(), {QColor::fromString(variants.value(QStringLiteral("light")).toString()),
                                      QColor::fromString(variants.value(QStringLiteral("dark")).toString())});
        }
    }
    const QStringList names = QDir(path).entryList({translationPrefix + QStringLiteral("*.qm")}, QDir::Files);
    for (const QString& name : names) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(name, path)) {
            // For example, "OrvantaDesign_de.qm" becomes "de" and "OrvantaDesign_pt_BR.qm" becomes
            // "pt_BR". A file that fails to load is skipped.
            const QString locale = name.mid(translationPrefix.size()).chopped(3);
            translators_.emplace(locale, std::move(translator));
        }
    }
}

QColor ModuleBundle::color(std::string_view assetName, ColorScheme scheme) const
{
    const auto found = colors_.constFind(QString::fromUtf8(assetName.data(), qsizetype(assetName.size())));
    if (found == colors_.constEnd()) {
        return {};
    }
    return scheme == ColorScheme::dark ? found->dark : found->light;
}

QString ModuleBundle::localizedString(const QString& key, const QLocale& locale) const
{
    // For "de_CH" the lookup tries "de_CH" first, then "de". A locale name without an underscore
    // yields the same name twice. An empty translation falls through to the next name, and finally
    // to the key.
    const QString language = locale.name().section(QLatin1Char('_'), 0, 0);
    for (const QString& name : {locale.name(), language}) {
        const auto found = translators_.find(name);
        if (found == translators_.end()) {
            continue;
        }
        // QTranslator::translate returns an empty string when the key has no entry in this
        // context.
        const QString translated = found->second->translate(translationContext, key.toUtf8().constData());
        if (!translated.isEmpty()) {
            return translated;
        }
    }
    return key;
}

std::vector<QString> moduleBundleCandidates()
{
    std::vector<QString> candidates;
    const std::optional<QFileInfo> program = executable();
    if (program) {
        // For example, /opt/app/bin/tool gives /opt/app/bin/../share/tool, which cleanPath turns
        // into /opt/app/share/tool.
        const QString dataFolder = program->absolutePath() + QStringLiteral("/../share/") + program->fileName();
        candidates.push_back(QDir::cleanPath(dataFolder));
    }
    if (const std::optional<QString> library = libraryFolder()) {
        candidates.push_back(*library);
    }
    if (program) {
        candidates.push_back(program->absolutePath());
    }
    return candidates;
}

std::optional<QString> findModuleBundle(const std::vector<QString>& candidateFolders)
{
    for (const QString& folder : candidateFolders) {
        const QString bundle = QDir(folder).filePath(folderName());
        if (QFileInfo(bundle).isDir()) {
            return bundle;
        }
    }
    return std::nullopt;
}

std::unique_ptr<ModuleBundle> openModuleBundle(const std::vector<QString>& candidateFolders)
{
    const std::optional<QString> path = findModuleBundle(candidateFolders);
    if (!path) {
        qFatal("unable to find bundle named OrvantaDesign_OrvantaDesign");
    }
    return std::make_unique<ModuleBundle>(*path);
}

const ModuleBundle& moduleBundle()
{
    // A function-local static is initialised once, on the first call. Later calls return the same
    // bundle, which lives until the program exits.
    static const std::unique_ptr<ModuleBundle> bundle = openModuleBundle(moduleBundleCandidates());
    return *bundle;
}

}  // namespace orvanta::design
