#include "app/Qt/Tray/TrayIconTheme.h"

#include "OrvantaDesign/ColorContrast.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta {
namespace {

// The theme folder the build wrote beside the program.
const QString builtTheme = QStringLiteral(ORVANTA_STATUS_ICON_THEME);

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a file holds: its style element's text and its paths' attributes.
struct SvgContent {
    std::vector<QString> elements;
    QString styleId;
    QString styleText;
    struct Path {
        QString cssClass;
        QString style;
        QString fillRule;
        bool stroked = false;
        QString data;
    };
    std::vector<Path> paths;
};

SvgContent parse(const QByteArray& svg)
{
    SvgContent content;
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QString name = reader.name().toString();
        content.elements.push_back(name);
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == QStringLiteral("style")) {
            content.styleId = attributes.value(QStringLiteral("id")).toString();
            content.styleText = reader.readElementText();
        } else if (name == QStringLiteral("path")) {
            content.paths.push_back({attributes.value(QStringLiteral("class")).toString(),
                                     attributes.value(QStringLiteral("style")).toString(),
                                     attributes.value(QStringLiteral("fill-rule")).toString(),
                                     attributes.hasAttribute(QStringLiteral("stroke")) ||
                                         attributes.value(QStringLiteral("style")).contains(QStringLiteral("stroke")),
                                     attributes.value(QStringLiteral("d")).toString()});
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return content;
}

// Each bolt's name ends in "-symbolic" and names a file the build wrote,
// the one the code gives; the index names the folder that holds them.
TEST(TrayIconTheme, TheBuildWroteBothBoltsUnderTheirNames)
{
    EXPECT_EQ(findStatusIconTheme({QFileInfo(builtTheme).absolutePath()}), QDir::cleanPath(builtTheme));
    const struct {
        const char* symbol;
        const char* name;
        bool filled;
    } bolts[] = {
        {"bolt", "app.orvanta.Orvanta.MCPServer-bolt-symbolic", false},
        {"bolt.fill", "app.orvanta.Orvanta.MCPServer-bolt-fill-symbolic", true},
    };
    for (const auto& bolt : bolts) {
        SCOPED_TRACE(bolt.symbol);
        EXPECT_EQ(statusIconName(bolt.symbol), QString::fromLatin1(bolt.name));
        EXPECT_TRUE(statusIconName(bolt.symbol).endsWith(QStringLiteral("-symbolic")));
        EXPECT_EQ(statusIconFile(bolt.symbol),
                  QStringLiteral("hicolor/scalable/status/") + QString::fromLatin1(bolt.name) + QStringLiteral(".svg"));
        EXPECT_EQ(read(QDir(builtTheme).filePath(statusIconFile(bolt.symbol))), statusIconSvg(bolt.filled));
    }
    QSettings index(QDir(builtTheme).filePath(QStringLiteral("hicolor/index.theme")), QSettings::IniFormat);
    EXPECT_EQ(index.value(QStringLiteral("Icon Theme/Directories")).toString(), QStringLiteral("scalable/status"));
    EXPECT_EQ(index.value(QStringLiteral("scalable/status/Type")).toString(), QStringLiteral("Scalable"));
    EXPECT_EQ(index.value(QStringLiteral("scalable/status/Context")).toString(), QStringLiteral("Status"));
}

// Every path is filled in the text class's current colour and nothing is
// stroked, so a host that refills every path keeps the idle ring a ring;
// the style element a host rewrites is there, and the colour it gives
// stands 3:1 off light and dark panels.
TEST(TrayIconTheme, EveryPathIsFilledInTheTextClass)
{
    const QRegularExpression styleText(QStringLiteral(R"(^\.ColorScheme-Text \{ color:(#[0-9a-f]{6}); \}$)"));
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "bolt.fill" : "bolt");
        const SvgContent content = parse(statusIconSvg(filled));
        for (const QString& element : content.elements) {
            EXPECT_TRUE(QStringList({"svg", "defs", "style", "path"}).contains(element)) << element.toStdString();
        }
        EXPECT_EQ(content.styleId, QStringLiteral("current-color-scheme"));
        const QRegularExpressionMatch match = styleText.match(content.styleText);
        ASSERT_TRUE(match.hasMatch()) << content.styleText.toStdString();
        const QColor own = QColor::fromString(match.captured(1));
        EXPECT_EQ(own, statusIconColor);
        for (const QColor panel : {QColor(0xEF, 0xEF, 0xEF), QColor(0xF6, 0xF5, 0xF4), QColor(0xEF, 0xF0, 0xF1),
                                   QColor(0xFF, 0xFF, 0xFF), QColor(0x35, 0x35, 0x35), QColor(0x2F, 0x2F, 0x2F),
                                   QColor(0x2B, 0x30, 0x3B), QColor(0x00, 0x00, 0x00)}) {
            EXPECT_GE(design::contrastRatio(own, panel), 3.0) << panel.name().toStdString();
        }
        ASSERT_EQ(content.paths.size(), 1U);
        const SvgContent::Path& path = content.paths.front();
        EXPECT_EQ(path.cssClass, QStringLiteral("ColorScheme-Text"));
        EXPECT_EQ(path.style, QStringLiteral("fill:currentColor"));
        EXPECT_FALSE(path.stroked);
        // The idle ring: an outer outline and inner ones (the bolt's waist
        // parts the hole in two), the inside left out by the even-odd rule.
        if (filled) {
            EXPECT_EQ(path.data.count(QLatin1Char('M')), 1);
        } else {
            EXPECT_GE(path.data.count(QLatin1Char('M')), 2);
        }
        EXPECT_EQ(path.fillRule, QStringLiteral("evenodd"));
    }
}

// A program finds the theme in its data folder once installed, else beside
// itself; a folder without the index holds none.
TEST(TrayIconTheme, TheFirstFolderWithTheThemeWins)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir base(root.path());
    for (const char* folder : {"data/icons/hicolor", "beside/icons/hicolor", "empty/icons/hicolor"}) {
        ASSERT_TRUE(base.mkpath(QString::fromLatin1(folder)));
    }
    ASSERT_TRUE(writeStatusIconTheme(base.filePath(QStringLiteral("data/icons"))));
    ASSERT_TRUE(writeStatusIconTheme(base.filePath(QStringLiteral("beside/icons"))));
    const QString data = base.filePath(QStringLiteral("data"));
    const QString beside = base.filePath(QStringLiteral("beside"));
    const QString empty = base.filePath(QStringLiteral("empty"));
    const QString missing = base.filePath(QStringLiteral("missing"));
    const struct {
        const char* name;
        std::vector<QString> candidates;
        std::optional<QString> theme;
    } cases[] = {
        {"installed", {data, beside}, base.filePath(QStringLiteral("data/icons"))},
        {"in a build", {missing, empty, beside}, base.filePath(QStringLiteral("beside/icons"))},
        {"nowhere", {missing, empty}, std::nullopt},
        {"no folders", {}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(findStatusIconTheme(testCase.candidates), testCase.theme);
    }
    EXPECT_FALSE(writeStatusIconTheme(base.filePath(QStringLiteral("data/icons/hicolor/index.theme"))));
}

}  // namespace
}  // namespace orvanta
