#pragma once
// Command texts the user keeps in the environment ($VISUAL, $EDITOR) and the
// Exec lines of desktop entries, turned into argument lists. Nothing is
// expanded and nothing runs through a shell: quotes and backslashes only
// decide where words begin and end, as a POSIX shell decides it.
#include <optional>
#include <string>
#include <vector>

namespace kv {

// Blanks (space, tab, line feed) separate words. Inside '...' every
// character stands for itself; inside "..." a backslash keeps only its
// meaning before " \ $ ` and a line feed; outside quotes a backslash takes
// the next character as it is, and before a line feed joins the lines.
// Operators (; | & > <) and $ are plain characters. nullopt when a quote is
// left open or the text ends in a lone backslash.
std::optional<std::vector<std::string>> SplitShellWords(const std::string& command);

}  // namespace kv
