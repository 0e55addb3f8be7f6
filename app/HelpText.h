#pragma once
// What --help says of the program: what it is, the URL it serves, the
// environment it reads, the files it writes and its exit statuses. Names,
// folders and the URL come from the code that uses them, and the manual page
// is made from this text at build time, so neither can drift from the
// program. Each section opens with a "Heading:" line of its own, which the
// manual page turns into a section.

#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// The whole help: the usage line, the description, `options` (the Options
// section, as the command line's parser knows them), then the environment,
// the files and the exit statuses. `program` is the name it was run by.
[[nodiscard]] std::string helpText(std::string_view program, std::string_view options);

// "Usage: <program> [OPTION]...", with its line feed.
[[nodiscard]] std::string usageLine(std::string_view program);

// One row of a section, laid out as every section's rows are: `name` after
// two blanks, then `description` wrapped into lines that all start at one
// column; on the next line when the name reaches that column. The manual
// page makes a tagged paragraph of each row.
[[nodiscard]] std::string helpRow(std::string_view name, std::string_view description);

// `words` joined by blanks into lines as long as the rows', never parted
// within a word (so an option and its value stay together as one).
[[nodiscard]] std::string helpParagraph(const std::vector<std::string>& words);

}  // namespace orvanta
