/*
 * Checks how the module's resource bundle is found, opened and read. findModuleBundle tries
 * candidate folders in order and returns the first that holds a bundle directory.
 * moduleBundleCandidates lists the application's data folder, the library's folder and the
 * executable's folder, in that order. openModuleBundle ends the process when no candidate holds a
 * bundle. moduleBundle() returns one shared bundle that gives per-scheme colours and per-locale
 * texts. A bundle built directly from a folder with an unreadable colour file has no colours, and
 * its texts fall back to their keys.
 */
#include "OrvantaDesign/ModuleBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orvanta::design {
namespace {

// The directory name that is searched for inside each candidate folder.
const QString bundleName = QStringLiteral("OrvantaDesign_OrvantaDesign.bundle");

// Three candidate folders under a fresh temporary root, none holding a bundle.
struct Candidates {
    // Deleted with everything under it when the Candidates object goes out of scope, so each case
    // starts from empty folders.
    QTemporaryDir root;
    // The paths are only named here; the folders do not exist until placeBundle or a test creates
    // them.
    std::vector<QString> folders{root.filePath("share"), root.filePath("lib"), root.filePath("bin")};

    // mkpath creates the candidate folder and the bundle directory inside it in one call.
    QString placeBundle(std::size_t candidate) const
    {
        const QString path = QDir(folders[candidate]).filePath(bundleName);
        QDir().mkpath(path);
        return path;
    }
};

// In each case the bundle is placed in several folders, and the search must return the earliest of
// those in candidate order.
TEST(BundleSearchTests, FirstCandidateHoldingTheBundleWins)
{
    struct Case {
        std::vector<std::size_t> placed;
        std::size_t expected;
    };
    const Case cases[] = {
        {{0, 1, 2}, 0},  // the application's data folder beats a copy beside the library
        {{1, 2}, 1},
        {{2}, 2},
        {{0, 2}, 0},
    };
    // A fresh Candidates object for each case keeps bundles placed in one case out of the next.
    for (const Case& c : cases) {
        const Candidates candidates;
        for (std::size_t candidate : c.placed) {
            candidates.placeBundle(candidate);
        }
        EXPECT_EQ(findModuleBundle(candidates.folders), QDir(candidates.folders[c.expected]).filePath(bundleName));
    }
}

// Folder 0 does not exist and folder 1 holds a plain file with the bundle's name; neither counts,
// so nothing is found until a real directory is placed in folder 2.
TEST(BundleSearchTests, MissingFoldersAndPlainFilesAreSkipped)
{
    const Candidates candidates;
    QDir().mkpath(candidates.folders[1]);
    QFile file(QDir(candidates.folders[1]).filePath(bundleName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(findModuleBundle(candidates.folders), std::nullopt);
    const QString bundle = candidates.placeBundle(2);
    EXPECT_EQ(findModuleBundle(candidates.folders), bundle);
}

TEST(BundleSearchTests, NoBundleAnywhereStopsTheProcess)
{
    // The threadsafe style runs the test again in a new process rather than forking, so the dying
    // child starts from the beginning of this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dying child runs this test again from the start; a temporary folder made here would
    // outlive it, so the candidates are folders that do not exist.
    const std::vector<QString> nowhere{QStringLiteral("/nonexistent/share"), QStringLiteral("/nonexistent/lib")};
    // The second argument is a pattern that the child's error output must match.
    EXPECT_DEATH((void)openModuleBundle(nowhere), "unable to find bundle named OrvantaDesign_OrvantaDesign");
}

TEST(ModuleBundleTests, CandidatesAreDataFolderThenLibraryFolderThenExecutableFolder)
{
    // The expected candidates are derived from the running test program and the library that
    // defines moduleBundleCandidates.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    Dl_info info{};
    // dladdr maps the function's address to the shared object that contains it, giving the
    // library's own path.
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&moduleBundleCandidates), &info), 0);
    const QString library = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    // If the library sat beside the program, its folder and the executable's folder would be the
    // same and the order could not be checked.
    ASSERT_NE(library, program.absolutePath());

    // For a program at /opt/x/bin/tool, cleanPath turns /opt/x/bin/../share/tool into
    // /opt/x/share/tool.
    const std::vector<QString> expected{
        QDir::cleanPath(program.absolutePath() + "/../share/" + program.fileName()), library, program.absolutePath()};
    EXPECT_EQ(moduleBundleCandidates(), expected);
    // The build places the bundle beside the library.
    EXPECT_EQ(moduleBundle().path(), QDir(library).filePath(bundleName));
}

TEST(ModuleBundleTests, ColoursHaveLightAndDarkValues)
{
    const ModuleBundle& bundle = moduleBundle();
    // The two schemes give different values for one asset.
    EXPECT_EQ(bundle.color("Accent", ColorScheme::light), QColor("#0066CC"));
    EXPECT_EQ(bundle.color("Accent", ColorScheme::dark), QColor("#4DA3FF"));
    // An unknown asset name gives an invalid QColor, not a default colour.
    EXPECT_FALSE(bundle.color("NoSuchAsset", ColorScheme::light).isValid());
}

// Each test runs in a process of its own, so this is the bundle's first use:
// threads that reach it together all get the one bundle, fully read.
TEST(ModuleBundleTests, ThreadsThatOpenTheBundleTogetherShareOneWholeBundle)
{
    // All eight threads ask for the bundle at the same time, so a bundle that were created more
    // than once or handed out before it was fully read would show up as a different pointer or a
    // wrong colour.
    constexpr int threads = 8;
    std::atomic<int> waiting{threads};
    std::vector<const ModuleBundle*> seen(threads);
    std::vector<QColor> colours(threads);
    std::vector<std::thread> workers;
    for (int index = 0; index < threads; ++index) {
        workers.emplace_back([&, index] {
            // Each thread counts itself in, then spins until all have arrived, so the calls to
            // moduleBundle() start together.
            --waiting;
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            seen[index] = &moduleBundle();
            // Reading a colour straight away checks that the bundle each thread receives is
            // already fully loaded.
            colours[index] = seen[index]->color("Accent", ColorScheme::dark);
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    for (int index = 0; index < threads; ++index) {
        EXPECT_EQ(seen[index], seen[0]) << index;
        EXPECT_EQ(colours[index], QColor("#4DA3FF")) << index;
    }
}

// Texts are looked up by the locale's language; a language or key that has no translation returns
// the key unchanged.
TEST(ModuleBundleTests, TextsAreTranslatedForTheLocaleOrLeftAsTheirKey)
{
    struct Case {
        const char* locale;
        const char* key;
        const char* expected;
    };
    // de_CH finds the German texts through its language even though the country differs.
    const Case cases[] = {
        {"de_DE", "Expanded", "Ausgeklappt"},
        {"de_CH", "Double-tap to expand", "Doppeltippen zum Ausklappen"},  // by language
        {"fr_FR", "Collapsed", "Replié"},
        {"en_US", "Expanded", "Expanded"},
        {"ja_JP", "Double-tap to collapse", "Double-tap to collapse"},
        {"de_DE", "Not a key", "Not a key"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moduleBundle().localizedString(QString::fromUtf8(c.key), QLocale(QString::fromUtf8(c.locale))),
                  QString::fromUtf8(c.expected))
            << c.locale << " " << c.key;
    }
}

// The bundle is built on its own folder, separate from the shared one, so the malformed
// Colors.json affects only this instance.
TEST(ModuleBundleTests, MalformedColourFileLeavesTheBundleWithoutColours)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("Colors.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();
    const ModuleBundle bundle(folder.path());
    EXPECT_FALSE(bundle.color("Accent", ColorScheme::dark).isValid());
    // The folder has no translations, so the German lookup returns the key.
    EXPECT_EQ(bundle.localizedString("Expanded", QLocale(QLocale::German)), "Expanded");
}

}  // namespace
}  // namespace orvanta::design
