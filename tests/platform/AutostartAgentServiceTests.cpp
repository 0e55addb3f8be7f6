/*
 * Tests the service that registers the running executable as a login-time agent by writing a
 * desktop entry under XDG_CONFIG_HOME/autostart. It also tests the helpers the service uses:
 * execLine, execArgument and stringValue encode values for the entry, isSwitchedOff tells whether
 * a user turned an entry off, and fileSHA256 and isSandboxedProcess report file digests and a SNAP
 * environment. The local readers unescapeStringValue and parseExecValue decode a value as a
 * session would. Each encoder is therefore checked by a round trip, not by its exact spelling. The
 * fixture points XDG_CONFIG_HOME at a temporary folder, so registration writes its entry there.
 */
#include "platform/AutostartAgentService.h"
#include "platform/RunningExecutable.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnvironment;
using testing_support::TemporaryFolder;

std::string readText(const fs::path& file) {
    // Binary mode returns the bytes unchanged, so a test can check for exact "\n" line endings.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& file, const std::string& text) {
    // The autostart folder may not exist yet, so the parent folders are created before the file is
    // opened.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Reads a string value back the way a desktop session does.
std::string unescapeStringValue(const std::string& value) {
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash is an escape only when a character follows it; a trailing lone backslash is
        // copied as it stands. For example, the four characters a, backslash, s, b decode to "a
        // b".
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            switch (next) {
            case 's': unescaped += ' '; break;
            case 'n': unescaped += '\n'; break;
            case 't': unescaped += '\t'; break;
            case 'r': unescaped += '\r'; break;
            case '\\': unescaped += '\\'; break;
            // An unknown escape fails the test, which catches an encoder that invents an escape;
            // the character after it is dropped and decoding goes on.
            default: ADD_FAILURE() << "unknown string escape \\" << next; break;
            }
        } else {
            unescaped += value[i];
        }
    }
    return unescaped;
}

// Reads an Exec value back the way a desktop session does: string escapes
// first, then the quoting rule, then %% as a literal percent sign.
std::vector<std::string> parseExecValue(const std::string& value) {
    // The order matters. For example, the file text backslash, backslash, $ first becomes
    // backslash, $ here; the quoting rule then reads that as a literal $.
    const std::string unescaped = unescapeStringValue(value);
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < unescaped.size()) {
        if (unescaped[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        // Every argument, even a plain one such as env, must be quoted, so the encoder is held to
        // quoting all of them.
        if (unescaped[i] != '"') {
            ADD_FAILURE() << "unquoted argument at " << i;
            return arguments;
        }
        for (++i; i < unescaped.size() && unescaped[i] != '"'; ++i) {
            // A backslash is consumed, and the character after it must be a double quote,
            // backtick, $ or backslash; that character is then kept literally.
            if (unescaped[i] == '\\') {
                ++i;
                const std::string_view escapable = "\"`$\\";
                if (i >= unescaped.size() || escapable.find(unescaped[i]) == std::string_view::npos) {
                    ADD_FAILURE() << "backslash before a character that needs none";
                    return arguments;
                }
            }
            // "%%" yields a single "%", while a lone "%" fails because a session would treat it as
            // a field code.
            if (unescaped[i] == '%') {
                if (i + 1 >= unescaped.size() || unescaped[i + 1] != '%') {
                    ADD_FAILURE() << "a lone % would be a field code";
                    return arguments;
                }
                ++i;
            }
            argument += unescaped[i];
        }
        // If the scan ran off the end, no closing quote was found; the index then steps past the
        // closing quote.
        EXPECT_LT(i, unescaped.size()) << "unterminated quote";
        ++i;
        arguments.push_back(argument);
    }
    return arguments;
}

std::string valueOf(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);) {
        // The prefix includes "=", so the key Exec never matches a TryExec line; the value is
        // taken verbatim, spaces included.
        if (line.starts_with(key + "=")) {
            return line.substr(key.size() + 1);
        }
    }
    ADD_FAILURE() << "no " << key << " line in\n" << entry;
    return {};
}

// Paths a user may install to, with every character the entry escapes.
const std::string trickyPaths[] = {
    "/opt/orvanta/orvanta-mcp-server",
    "/home/ann/My Apps/orvanta-mcp-server",
    "/tmp/quote\"d/back`tick/$HOME/x",
    "/tmp/back\\slash\\\\double",
    "/tmp/percent%u%%/100%",
    "/tmp/line\nbreak\ttab\rreturn",
    "/tmp/Café Zürich/bin",
};

TEST(AutostartExecLine, EveryPathReadsBackAsItWasWritten) {
    for (const auto& path : trickyPaths) {
        SCOPED_TRACE(path);
        // The path is placed last in an env-prefixed command, as registration builds it. A raw
        // newline would end the key early, so the encoded line must have none and must parse back
        // to the same three arguments.
        const std::vector<std::string> command = {"env", "XPC_SERVICE_NAME=app.orvanta.Orvanta.MCPService", path};
        const std::string line = execLine(command);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line in the file";
        EXPECT_EQ(parseExecValue(line), command);
    }
}

TEST(AutostartTryExec, EveryPathReadsBackAsItWasWritten) {
    for (const auto& path : trickyPaths) {
        SCOPED_TRACE(path);
        // TryExec holds a plain string value rather than a quoted command, so only the string
        // escapes apply.
        const std::string value = stringValue(path);
        EXPECT_EQ(value.find('\n'), std::string::npos) << "one line in the file";
        EXPECT_EQ(unescapeStringValue(value), path);
    }
}

TEST(AutostartExecLine, SpecialCharactersUseTheirDocumentedSpellings) {
    // These expectations show the two layers. The quoting rule puts one backslash before $, and
    // string escaping then doubles it, so $ becomes two backslashes and $ inside quotes. A single
    // backslash becomes four backslashes, and % is doubled.
    EXPECT_EQ(execArgument("a b"), "\"a b\"");
    EXPECT_EQ(execArgument("$"), "\"\\\\$\"");
    EXPECT_EQ(execArgument("\\"), "\"\\\\\\\\\"");
    EXPECT_EQ(execArgument("%"), "\"%%\"");
}

TEST(AutostartSwitch, OnlyTheEntryGroupsKeysSwitchItOff) {
    const struct {
        const char* text;
        bool off;
    } cases[] = {
        {"[Desktop Entry]\nExec=x\n", false},
        {"[Desktop Entry]\nHidden=true\n", true},
        {"[Desktop Entry]\nHidden = true \n", true},
        {"[Desktop Entry]\nHidden=false\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", true},
        {"[Desktop Entry]\r\nX-GNOME-Autostart-enabled=false\r\n", true},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", false},
        {"[Desktop Action quit]\nHidden=true\n[Desktop Entry]\nExec=x\n", false},
        {"# Hidden=true\n[Desktop Entry]\n", false},
    };
    // Only Hidden=true or X-GNOME-Autostart-enabled=false inside the [Desktop Entry] group switch
    // an entry off. Spaces around "=" and CRLF endings still count. The same key in another group,
    // or in a comment line, does not count.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(isSwitchedOff(testCase.text), testCase.off);
    }
}

// Members are initialised in declaration order: the temporary folder exists before XDG_CONFIG_HOME
// names it, and entry_ is built from that folder.
class AutostartAgentServiceTest : public testing::Test {
protected:
    TemporaryFolder config_{"autostart"};
    ScopedEnvironment configHome_{"XDG_CONFIG_HOME", config_.path().string()};
    fs::path entry_ = config_.path() / "autostart" / "app.orvanta.Orvanta.MCPService.desktop";
};

TEST_F(AutostartAgentServiceTest, RegistersAnEntryThatStartsThisExecutableAsTheAgent) {
    auto service = AutostartAgentService::forPlistName("app.orvanta.Orvanta.MCPService.plist");
    // The entry file name is the plist name with ".plist" replaced by ".desktop", inside the
    // autostart subfolder.
    EXPECT_EQ(service.entryFile(), entry_);
    EXPECT_EQ(service.status(), LaunchAgentStatus::notRegistered);

    ASSERT_TRUE(service.registerAgent());
    EXPECT_EQ(service.status(), LaunchAgentStatus::enabled);
    const std::string text = readText(entry_);
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    // Exec must run env, which sets XPC_SERVICE_NAME to the label and then starts the running
    // executable.
    const auto command = parseExecValue(valueOf(text, "Exec"));
    ASSERT_EQ(command.size(), 3U);
    EXPECT_EQ(command[0], "env");
    EXPECT_EQ(command[1], "XPC_SERVICE_NAME=app.orvanta.Orvanta.MCPService");
    EXPECT_EQ(fs::path(command[2]), runningExecutablePath());
    EXPECT_EQ(fs::path(unescapeStringValue(valueOf(text, "TryExec"))), runningExecutablePath())
        << "a session skips the entry once the program is gone";

    struct stat status {};
    ASSERT_EQ(::stat(entry_.c_str(), &status), 0);
    // The mode bits must be exactly 0644: readable by everyone and writable only by the owner.
    EXPECT_EQ(status.st_mode & 0777U, 0644U);
    EXPECT_EQ(std::distance(fs::directory_iterator(entry_.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";

    ASSERT_TRUE(service.unregisterAgent());
    EXPECT_FALSE(fs::exists(entry_));
    EXPECT_EQ(service.status(), LaunchAgentStatus::notRegistered);
    // A second unregister fails because no entry is left to remove.
    EXPECT_FALSE(service.unregisterAgent());
}

TEST_F(AutostartAgentServiceTest, AnEntryTheUserSwitchedOffStaysOff) {
    const std::string userText = "[Desktop Entry]\nExec=something-else\nHidden=true\n";
    writeText(entry_, userText);
    auto service = AutostartAgentService::forPlistName("app.orvanta.Orvanta.MCPService.plist");
    // A user entry marked Hidden=true reads as requiresApproval. Registering refuses with an error
    // that says "switched off" and names the file, and it leaves the user's text untouched byte
    // for byte.
    EXPECT_EQ(service.status(), LaunchAgentStatus::requiresApproval);

    const auto registered = service.registerAgent();
    ASSERT_FALSE(registered);
    EXPECT_NE(registered.error().find("switched off"), std::string::npos) << registered.error();
    EXPECT_NE(registered.error().find(entry_.string()), std::string::npos) << registered.error();
    EXPECT_EQ(readText(entry_), userText);
}

TEST_F(AutostartAgentServiceTest, WithoutTheExecutableNothingIsFoundOrWritten) {
    // Passing nullopt for the executable path models a path that could not be resolved. Status is
    // notFound, and registration fails before any file is created.
    AutostartAgentService service(entry_, std::nullopt, "app.orvanta.Orvanta.MCPService");
    EXPECT_EQ(service.status(), LaunchAgentStatus::notFound);
    const auto registered = service.registerAgent();
    ASSERT_FALSE(registered);
    EXPECT_EQ(registered.error(), "The running executable's path could not be resolved.");
    EXPECT_FALSE(fs::exists(entry_));
}

TEST(FileDigest, IsTheSHA256OfTheBytesOrAbsent) {
    TemporaryFolder folder("digest");
    writeText(folder.path() / "abc", "abc");
    const auto digest = fileSHA256(folder.path() / "abc");
    ASSERT_TRUE(digest);
    // These are the first two bytes and the last byte of the standard SHA-256 digest of "abc". A
    // missing path and a folder both yield nullopt.
    EXPECT_EQ((*digest)[0], 0xBA);
    EXPECT_EQ((*digest)[1], 0x78);
    EXPECT_EQ((*digest)[31], 0xAD);
    EXPECT_EQ(fileSHA256(folder.path() / "missing"), std::nullopt);
    EXPECT_EQ(fileSHA256(folder.path()), std::nullopt) << "a folder has no bytes to hash";
}

TEST(Sandbox, SnapCountsAsASandbox) {
    {
        // A nullopt value unsets SNAP for this inner scope only; once SNAP is set to a snap path,
        // the process counts as sandboxed.
        ScopedEnvironment snap("SNAP", std::nullopt);
        EXPECT_FALSE(isSandboxedProcess());
    }
    ScopedEnvironment snap("SNAP", "/snap/orvanta/1");
    EXPECT_TRUE(isSandboxedProcess());
}

}  // namespace
}  // namespace orvanta::platform
