/*
 * Runs a table of command texts through the splitter and compares each whole result with the
 * expected word list.
 */
#include "foundation/shell_words.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using TWords = std::optional<std::vector<std::string>>;

TEST(ShellWords, SplitAsAShellSplitsWithoutExpandingAnything) {
  const std::vector<std::pair<std::string, TWords>> cases = {
      {"vim", TWords{{"vim"}}},
      {"  code \t -w  ", TWords{{"code", "-w"}}},
      {"\"/opt/my editor\" --wait", TWords{{"/opt/my editor", "--wait"}}},
      {"'a b' \"c\\\"d\" e\\ f", TWords{{"a b", "c\"d", "e f"}}},
      {"\"\\$HOME \\\\ \\a\" '\\n'", TWords{{"$HOME \\ \\a", "\\n"}}},
      {"x '' \"\"", TWords{{"x", "", ""}}},
      {"a;b|c $(touch x) `id` >out", TWords{{"a;b|c", "$(touch", "x)", "`id`", ">out"}}},
      {"joined\\\nline", TWords{{"joinedline"}}},
      {"", TWords{std::vector<std::string>{}}},
      {"\"open", std::nullopt},
      {"'open", std::nullopt},
      {"ends\\", std::nullopt},
  };
  // An empty command must give an engaged but empty list, which differs from the nullopt of an
  // open quote. The command is printed on failure because all cases share this line.
  for (const auto& [command, words] : cases) EXPECT_EQ(SplitShellWords(command), words) << command;
}

}  // namespace
}  // namespace kv
