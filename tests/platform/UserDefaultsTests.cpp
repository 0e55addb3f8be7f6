/*
 * Tests UserDefaults, which keeps settings as a JSON object in a file: values are read with
 * integer() and string() and changed with set(), remove() and carryOver(), and each instance works
 * on the file at its path. The fixture gives each test a fresh mkdtemp root with the file two
 * folders down, so a write has to create the missing folders. Helpers read raw bytes and list the
 * file's folder to catch leftover temporary or set-aside files. The tests cover private modes,
 * integer conversion from numbers, booleans and strict decimal texts, setting aside malformed
 * files with a single error log, one-time carry-over, leaving an unreadable file alone, concurrent
 * writers, and where the standard file lives.
 */
#include "platform/BuildInfo.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;

class UserDefaultsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(testing::TempDir()) / "defaults-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's writable buffer, and root_
        // is taken only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // Both folders above the file are missing at first; a write must create them with mode
        // 0700.
        file_ = root_ / "settings" / "nested" / "defaults.json";
    }
    void TearDown() override { fs::remove_all(root_); }

    void writeRaw(const std::string& text) const {
        fs::create_directories(file_.parent_path());
        std::ofstream(file_, std::ios::binary) << text;
    }
    [[nodiscard]] std::string readRaw(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    [[nodiscard]] std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(file_.parent_path())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    [[nodiscard]] static unsigned mode(const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return status.st_mode & 0777U;
    }

    fs::path root_;
    fs::path file_;
};

TEST_F(UserDefaultsTest, WritesReadBackAndRemove) {
    UserDefaults defaults(file_);
    // An absent key reads as 0 from integer() and as std::nullopt from string().
    EXPECT_EQ(defaults.integer("MCPHTTPServerPort"), 0);
    EXPECT_EQ(defaults.string("identity"), std::nullopt);

    ASSERT_TRUE(defaults.set("MCPHTTPServerPort", std::int64_t{9000}));
    ASSERT_TRUE(defaults.set("identity", std::string("1.0 (1)")));
    EXPECT_EQ(defaults.integer("MCPHTTPServerPort"), 9000);
    EXPECT_EQ(defaults.string("identity"), "1.0 (1)");
    // A fresh instance reads the same value, so set() writes through to the file.
    EXPECT_EQ(UserDefaults(file_).integer("MCPHTTPServerPort"), 9000) << "another instance sees the file";

    ASSERT_TRUE(defaults.remove("MCPHTTPServerPort"));
    EXPECT_EQ(defaults.integer("MCPHTTPServerPort"), 0);
    EXPECT_EQ(defaults.string("identity"), "1.0 (1)");
}

TEST_F(UserDefaultsTest, WritesAtomicallyWithPrivateModesAndNoLeftovers) {
    UserDefaults defaults(file_);
    ASSERT_TRUE(defaults.set("a", std::int64_t{1}));
    ASSERT_TRUE(defaults.set("b", std::string("two")));
    EXPECT_EQ(mode(file_), 0600U);
    EXPECT_EQ(mode(file_.parent_path()), 0700U);
    EXPECT_EQ(mode(file_.parent_path().parent_path()), 0700U);
    // Only the final file may remain in the folder: no temporary file is left behind by the
    // writes.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"defaults.json"});
    const auto stored = nlohmann::json::parse(readRaw(file_));
    EXPECT_EQ(stored, (nlohmann::json{{"a", 1}, {"b", "two"}}));
}

TEST_F(UserDefaultsTest, RemovingFromNothingWritesNothing) {
    UserDefaults defaults(file_);
    ASSERT_TRUE(defaults.remove("absent"));
    EXPECT_FALSE(fs::exists(file_));
}

// Numbers out of the int64 range are clamped (18446744073709551615 and 1e300 give the maximum),
// fractions are cut toward zero (3.9 gives 3, -3.9 gives -3), and booleans give 1 or 0. A text
// counts only if it is wholly an optional sign and decimal digits, so "007" gives 7, but spaces,
// hex or a digit string beyond int64 give 0, unlike a numeric value beyond int64, which is
// clamped.
TEST_F(UserDefaultsTest, ReadsIntegersLikeThePlatformDoes) {
    const struct {
        const char* stored;
        std::int64_t expected;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"18446744073709551615", std::numeric_limits<std::int64_t>::max()},
        {"3.9", 3},
        {"-3.9", -3},
        {"1e300", std::numeric_limits<std::int64_t>::max()},
        {"-1e300", std::numeric_limits<std::int64_t>::min()},
        {"true", 1},
        {"false", 0},
        {R"("9000")", 9000},
        {R"("+12")", 12},
        {R"("-12")", -12},
        {R"("007")", 7},
        {R"(" 12")", 0},
        {R"("12 ")", 0},
        {R"("12abc")", 0},
        {R"("0x10")", 0},
        {R"("+-1")", 0},
        {R"("-")", 0},
        {R"("")", 0},
        {R"("99999999999999999999")", 0},
        {"null", 0},
        {"[1]", 0},
        {R"({"a": 1})", 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.stored);
        // Each case is stored as {"k": <value>} and read through a new instance.
        writeRaw(std::string(R"({"k": )") + testCase.stored + "}");
        EXPECT_EQ(UserDefaults(file_).integer("k"), testCase.expected);
    }
}

TEST_F(UserDefaultsTest, StringsAreOnlyTexts) {
    writeRaw(R"({"text": "v", "number": 5, "flag": true})");
    const UserDefaults defaults(file_);
    EXPECT_EQ(defaults.string("text"), "v");
    // string() converts nothing: numbers and booleans read as absent.
    EXPECT_EQ(defaults.string("number"), std::nullopt);
    EXPECT_EQ(defaults.string("flag"), std::nullopt);
    EXPECT_EQ(defaults.string("absent"), std::nullopt);
}

// The cases are a cut-off object and valid JSON that is not an object. The same instance is
// reused, and it still sees the second text written over its own file, so reads go to the file
// each time.
TEST_F(UserDefaultsTest, MalformedFileReadsEmptyAndIsKeptAsideOnWrite) {
    const std::string malformed[] = {R"({"MCPHTTPServerPort": 9000)", "[1, 2]"};
    UserDefaults defaults(file_);
    for (const auto& text : malformed) {
        SCOPED_TRACE(text);
        writeRaw(text);
        EXPECT_EQ(defaults.integer("MCPHTTPServerPort"), 0);
        ASSERT_TRUE(defaults.set("kept", std::int64_t{1}));
        EXPECT_EQ(defaults.integer("kept"), 1);
        EXPECT_EQ(nlohmann::json::parse(readRaw(file_)), (nlohmann::json{{"kept", 1}}));
    }
    // Both malformed files are still there, each under a name of its own.
    std::vector<std::string> keptTexts;
    for (const auto& name : folderEntries()) {
        if (name == "defaults.json") continue;
        EXPECT_TRUE(name.starts_with("defaults.json.corrupt-")) << name;
        keptTexts.push_back(readRaw(file_.parent_path() / name));
    }
    std::sort(keptTexts.begin(), keptTexts.end());
    // "[1, 2]" sorts first because '[' comes before '{'.
    EXPECT_EQ(keptTexts, (std::vector<std::string>{"[1, 2]", malformed[0]}));
}

// Two set() calls follow, but only the first finds the broken file; the single error record must
// name both the original path and where the file was kept.
TEST_F(UserDefaultsTest, KeepingAFileAsideIsReportedOnceWithBothPlaces) {
    writeRaw("{\"MCPHTTPServerPort\": ");
    UserDefaults defaults(file_);
    const LogCapture capture;
    EXPECT_EQ(defaults.integer("MCPHTTPServerPort"), 0);
    ASSERT_TRUE(defaults.set("a", std::int64_t{1}));
    ASSERT_TRUE(defaults.set("b", std::int64_t{2}));
    std::string kept;
    for (const auto& name : folderEntries()) {
        if (name != "defaults.json") kept = (file_.parent_path() / name).string();
    }
    ASSERT_FALSE(kept.empty());
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].level, LogLevel::error);
    EXPECT_EQ(records[0].message, "The settings file " + file_.string() + " could not be read; it was kept as " +
                                      kept + " and defaults are used.");
}

TEST_F(UserDefaultsTest, EarlierSettingsAreCarriedOverOnce) {
    const fs::path earlierFile = root_ / "earlier" / "defaults.json";
    fs::create_directories(earlierFile.parent_path());
    std::ofstream(earlierFile) << R"({"port": 9100, "identity": "1.0 (1) /opt x", "other": true})";
    const UserDefaults earlier(earlierFile);
    UserDefaults defaults(file_);
    const std::string_view keys[] = {"port", "identity", "absent"};

    // Keys found in the earlier file are copied; "absent" is skipped, "other" is not asked for,
    // and true means something was written.
    const auto first = defaults.carryOver(earlier, keys);
    ASSERT_TRUE(first) << first.error();
    EXPECT_TRUE(*first);
    EXPECT_EQ(nlohmann::json::parse(readRaw(file_)), (nlohmann::json{{"port", 9100}, {"identity", "1.0 (1) /opt x"}}));

    ASSERT_TRUE(defaults.set("port", std::int64_t{9200}));
    // The second call writes nothing and reports false, so the 9200 set in between stays.
    const auto second = defaults.carryOver(earlier, keys);
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second) << "once only: a later change is never overwritten";
    EXPECT_EQ(defaults.integer("port"), 9200);
    EXPECT_EQ(UserDefaults(earlierFile).integer("port"), 9100) << "the earlier file is left as it was";

    UserDefaults fresh(root_ / "fresh" / "defaults.json");
    // A missing earlier file succeeds with false and creates no file here.
    const auto nothing = fresh.carryOver(UserDefaults(root_ / "none" / "defaults.json"), keys);
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(*nothing);
    EXPECT_FALSE(fs::exists(fresh.file())) << "nothing to carry over writes nothing";
}

TEST_F(UserDefaultsTest, UnreadableFileIsNotOverwritten) {
    // Reading falls back to defaults, but set() must fail with an error naming the path and leave
    // the folder in place.
    fs::create_directories(file_);  // a folder where the file should be: it cannot be read
    UserDefaults defaults(file_);
    EXPECT_EQ(defaults.integer("k"), 0);
    const auto written = defaults.set("k", std::int64_t{1});
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find(file_.string()), std::string::npos) << written.error();
    EXPECT_TRUE(fs::is_directory(file_));
}

// In the first case the parent path is the existing file, so its folder cannot be made; in the
// second the value is not valid UTF-8. Neither may touch the file or leave anything behind.
TEST_F(UserDefaultsTest, FailuresAreReportedAsErrors) {
    writeRaw("{}");
    const struct {
        const char* name;
        fs::path file;
        std::string value;
    } cases[] = {
        {"folder below a file", file_ / "below" / "defaults.json", "v"},
        {"text that is not UTF-8", file_, std::string("\xFF\xFE", 2)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        UserDefaults defaults(testCase.file);
        const auto written = defaults.set("k", testCase.value);
        ASSERT_FALSE(written);
        EXPECT_FALSE(written.error().empty());
    }
    EXPECT_EQ(readRaw(file_), "{}");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"defaults.json"});
}

// 8 threads each write 20 keys "thread.index" with the value thread*1000+index (thread 3, index 7
// gives 3007) through their own instance. All 160 keys must survive, so no set() may write back a
// stale copy that drops another thread's keys.
TEST_F(UserDefaultsTest, ConcurrentWritersLoseNoKeys) {
    constexpr int threadCount = 8;
    constexpr int perThread = 20;
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < threadCount; ++thread) {
            threads.emplace_back([this, thread] {
                UserDefaults defaults(file_);  // an instance each, one file
                for (int index = 0; index < perThread; ++index) {
                    const auto key = std::to_string(thread) + "." + std::to_string(index);
                    EXPECT_TRUE(defaults.set(key, std::int64_t{thread * 1000 + index}));
                }
            });
        }
    }
    const UserDefaults defaults(file_);
    for (int thread = 0; thread < threadCount; ++thread) {
        for (int index = 0; index < perThread; ++index) {
            EXPECT_EQ(defaults.integer(std::to_string(thread) + "." + std::to_string(index)), thread * 1000 + index);
        }
    }
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"defaults.json"});
}

// Sets or clears an environment variable for one scope.
class ScopedEnvironment {
public:
    // The earlier value is saved before the change, and a null value unsets the variable; name_
    // keeps only the pointer, so the name must outlive the object.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Copies are deleted so that one saved value cannot be restored twice.
    ~ScopedEnvironment() { previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

TEST_F(UserDefaultsTest, StandardLivesInTheConfigurationFolder) {
    const std::string home = (root_ / "home").string();
    const std::string configured = (root_ / "config").string();
    const fs::path expectedFile = fs::path(build::serverBundleIdentifier) / "defaults.json";
    const struct {
        const char* name;
        const char* xdgConfigHome;
        fs::path expected;
    } cases[] = {
        {"configured folder", configured.c_str(), root_ / "config" / expectedFile},
        {"unset", nullptr, root_ / "home" / ".config" / expectedFile},
        {"empty", "", root_ / "home" / ".config" / expectedFile},
        {"relative is ignored", "relative/config", root_ / "home" / ".config" / expectedFile},
    };
    // HOME is set once for all cases, so every fallback case resolves below root_/home.
    const ScopedEnvironment homeVariable("HOME", home.c_str());
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Destroyed at the end of each pass, so the next case starts from the earlier
        // XDG_CONFIG_HOME.
        const ScopedEnvironment configVariable("XDG_CONFIG_HOME", testCase.xdgConfigHome);
        EXPECT_EQ(UserDefaults::standard().file(), testCase.expected);
    }
}

}  // namespace
}  // namespace orvanta::platform
