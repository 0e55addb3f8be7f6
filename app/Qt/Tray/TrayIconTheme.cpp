/*
 * Writes and finds the tray's status icon theme. The one-ink bolt paths from boltGridPath become
 * SVG path data with trimmed numbers. Each is wrapped in a document whose single path is filled
 * with currentColor in the ColorScheme-Text class, and saved beside the hicolor index.
 * statusIconName and statusIconFile give the names the files are saved under. findStatusIconTheme
 * later accepts a folder on the index file alone, so only writing the index makes a written theme
 * findable.
 */
#include "app/Qt/Tray/TrayIconTheme.h"

#include "OrvantaDesign/ModuleBundle.h"
#include "OrvantaDesign/SymbolPaths.h"
#include "app/Qt/Tray/TrayBolt.h"
#include "app/StatusIcons.h"
#include "platform/BuildInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainterPath>
#include <QSaveFile>

namespace orvanta {
namespace {

const QString statusFolder = QStringLiteral("hicolor/scalable/status");

// Every size from 8 px up is drawn from the one vector file.
constexpr char themeIndex[] = R"([Icon Theme]
Name=hicolor
Comment=The tray's status icons
Directories=scalable/status

[scalable/status]
Size=16
MinSize=8
MaxSize=512
Context=Status
Type=Scalable
)";

QString number(double value)
{
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

// The path as SVG path data: moves, lines and cubic curves, each subpath
// closed. A line to the point it starts from (the path operations leave
// some) is left out.
QString pathData(const QPainterPath& path)
{
    QStringList parts;
    const auto point = [](const QPainterPath::Element& element) {
        return number(element.x) + QLatin1Char(' ') + number(element.y);
    };
    // The last point written, in its printed form, so a line to a point that prints the same after
    // rounding is left out.
    QString last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            // A move after the first element closes the subpath before it.
            if (i > 0) {
                parts << QStringLiteral("Z");
            }
            last = point(element);
            parts << QStringLiteral("M") + last;
        } else if (element.isLineTo()) {
            if (point(element) != last) {
                last = point(element);
                parts << QStringLiteral("L") + last;
            }
        } else if (element.isCurveTo() && i + 2 < path.elementCount()) {
            last = point(path.elementAt(i + 2));
            parts << QStringLiteral("C") + point(element) + QLatin1Char(' ') + point(path.elementAt(i + 1)) +
                         QLatin1Char(' ') + last;
            i += 2;
        }
    }
    // An empty path gives empty path data, with no lone Z.
    if (!parts.isEmpty()) {
        parts << QStringLiteral("Z");
    }
    return parts.join(QLatin1Char(' '));
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit; a short write stops the chain before commit,
    // so an existing file is left as it was.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

}  // namespace

QString statusIconName(const std::string& symbolName)
{
    QString symbol = QString::fromStdString(symbolName);
    // "bolt.fill" becomes "bolt-fill", so the symbol adds no dot to the theme name.
    symbol.replace(QLatin1Char('.'), QLatin1Char('-'));
    return QString::fromUtf8(platform::build::serverBundleIdentifier) + QLatin1Char('-') + symbol +
           QStringLiteral("-symbolic");
}

QString statusIconFile(const std::string& symbolName)
{
    return statusFolder + QLatin1Char('/') + statusIconName(symbolName) + QStringLiteral(".svg");
}

QByteArray statusIconSvg(bool filled)
{
    const QPainterPath path = boltGridPath(filled);
    // One number serves as width, height and viewBox side, so the grid's units are the SVG's user
    // units.
    const QString grid = number(design::symbolGrid);
    // The rule the paths were made for (Qt's own): the idle ring's inner
    // outline cuts its hole whichever way it runs.
    const QString fillRule = path.fillRule() == Qt::OddEvenFill ? QStringLiteral("evenodd") : QStringLiteral("nonzero");
    const QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
                       "  <defs>\n"
                       "    <style id=\"current-color-scheme\" type=\"text/css\">"
                       ".ColorScheme-Text { color:%2; }</style>\n"
                       "  </defs>\n"
                       "  <path class=\"ColorScheme-Text\" style=\"fill:currentColor\" fill-rule=\"%3\" d=\"%4\"/>\n"
                       "</svg>\n")
            .arg(grid, statusIconColor.name(), fillRule, pathData(path));
    return svg.toUtf8();
}

bool writeStatusIconTheme(const QString& folder)
{
    const QDir theme(folder);
    if (!theme.mkpath(statusFolder)) {
        return false;
    }
    // The index is written first, but a failure here does not stop the bolts from being attempted.
    bool written = writeFile(theme.filePath(QStringLiteral("hicolor/index.theme")), QByteArray(themeIndex));
    for (const std::string& symbol : {inactiveIconName(), activeIconName()}) {
        // The call comes before `&& written` so every bolt is attempted even after a failure; the
        // result is false if any file failed.
        written = writeFile(theme.filePath(statusIconFile(symbol)), statusIconSvg(symbol == activeIconName())) &&
                  written;
    }
    return written;
}

std::optional<QString> findStatusIconTheme(const std::vector<QString>& candidateFolders)
{
    const QString name =
        QString::fromUtf8(statusIconThemeFolderName.data(), qsizetype(statusIconThemeFolderName.size()));
    for (const QString& candidate : candidateFolders) {
        const QString folder = QDir(candidate).filePath(name);
        // The first candidate, in the given order, whose hicolor/index.theme is a regular file
        // wins.
        if (QFileInfo(QDir(folder).filePath(QStringLiteral("hicolor/index.theme"))).isFile()) {
            return QDir::cleanPath(folder);
        }
    }
    return std::nullopt;
}

QString statusIconThemePath()
{
    // The same folders, in the same order, as the design library's
    // resources are looked for in.
    return findStatusIconTheme(design::moduleBundleCandidates()).value_or(QString());
}

}  // namespace orvanta
