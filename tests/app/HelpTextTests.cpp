/*
 * Tests the help formatter. helpRow must set a name and its description in one description column
 * shared by all rows, wrapped within 79 columns, and helpParagraph must fill entries into lines
 * without splitting any entry. Both tests split the output into lines and whitespace-separated
 * words and compare them with the input, so wrapping may move only line breaks, never the words
 * themselves.
 */
#include "app/HelpText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace orvanta {
namespace {

// Splits on newlines. getline yields no final empty piece, so text ending in '\n' gives no
// trailing empty line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Splits on any run of whitespace, so indentation and line breaks vanish and only the word
// sequence is left for comparison.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// Long enough to wrap over several lines at 79 columns, which tests continuation lines as well as
// first lines.
const std::string longDescription =
    "The runtime folder, when it is a private folder of the user's; else /run/user/UID when that is one, else "
    "/tmp/app.orvanta.Orvanta.MCPService-UID/, a word that is long.";

// Every row: the name after two blanks, alone on its line when it would
// come within two blanks of the description; every line of the description
// at the same column, filled as far as 79 columns allow, the words as given.
TEST(HelpText, RowsShareOneColumnAndWrapWithin79Columns) {
    // ORVANTA_LOG_DEBUG and ORVANTA_LOG_DEBUGS differ by one character and are expected on either
    // side of the cut-off. With two blanks before and after, the 17-character name fits before the
    // description column, and the 18-character name must go on a line of its own.
    const struct {
        std::string name;
        std::string description;
        bool nameAlone;
    } cases[] = {
        {"-h, --help", "Print this help and exit.", false},
        {"0", longDescription, false},
        {"ORVANTA_LOG_DEBUG", "1 adds debug records to the log.", false},
        {"ORVANTA_LOG_DEBUGS", "1 adds debug records to the log.", true},
        {"DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM", longDescription, true},
    };
    // The column starts as 0, meaning not yet seen. The first case fixes it, and every later
    // description must start at the same place.
    std::size_t column = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string row = helpRow(testCase.name, testCase.description);
        ASSERT_EQ(row.back(), '\n');
        auto lines = linesOf(row);
        ASSERT_EQ(lines.front().substr(0, 2 + testCase.name.size()), "  " + testCase.name);
        if (testCase.nameAlone) {
            EXPECT_EQ(lines.front(), "  " + testCase.name);
            lines.erase(lines.begin());
        } else {
            // Replaces the indent, the name and the two blanks after it with blanks, so the line's
            // first non-blank character is where the description starts.
            lines.front().replace(0, 2 + testCase.name.size() + 2, 2 + testCase.name.size() + 2, ' ');
        }
        ASSERT_FALSE(lines.empty());
        const std::size_t start = lines.front().find_first_not_of(' ');
        column = column == 0 ? start : column;
        EXPECT_EQ(start, column) << "a description starts at a column of its own";
        std::string rejoined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].find_first_not_of(' '), column) << lines[i];
            EXPECT_LE(lines[i].size(), 79U) << lines[i];
            // A line counts as broken too early if the next line's first word, plus one separating
            // blank, would still have fitted within 79 columns.
            if (i + 1 < lines.size()) {
                const auto next = wordsOf(lines[i + 1]).front();
                EXPECT_GT(lines[i].size() + 1 + next.size(), 79U) << "room left for " << next;
            }
            rejoined += lines[i] + " ";
        }
        // Comparing words, not text, ignores the re-indentation while still catching any word that
        // was dropped, added or split.
        EXPECT_EQ(wordsOf(rejoined), wordsOf(testCase.description));
    }
}

TEST(HelpText, AParagraphKeepsEachWordWhole) {
    std::vector<std::string> words = {"Qt's", "own", "options:"};
    // Each entry such as "-option0 VALUE," holds an inner blank. Twenty of them overflow one line,
    // so the test shows that helpParagraph never breaks at that inner blank.
    for (int i = 0; i < 20; ++i) {
        words.push_back("-option" + std::to_string(i) + " VALUE,");
    }
    const auto lines = linesOf(helpParagraph(words));
    ASSERT_GT(lines.size(), 1U);
    std::string rejoined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 79U) << lines[i];
        EXPECT_NE(lines[i].front(), ' ');
        // Each word ends in ',' or ':'.
        EXPECT_TRUE(lines[i].ends_with(',') || lines[i].ends_with(':')) << "a word was parted: " << lines[i];
        // Rejoining the lines with single blanks must reproduce the entries joined with single
        // blanks exactly, so only whole entries move between lines.
        rejoined += lines[i] + (i + 1 < lines.size() ? " " : "");
    }
    std::string joined;
    for (const auto& word : words) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    EXPECT_EQ(rejoined, joined);
}

}  // namespace
}  // namespace orvanta
