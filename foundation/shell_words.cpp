/*
 * Reads the command once, left to right, gathering the current word in one string. Quoted and
 * unquoted pieces that touch run together, so a"b c"d gives the one word ab cd. Only a blank
 * outside quotes, or the end of the text, closes a word.
 */
#include "foundation/shell_words.h"

namespace kv {

std::optional<std::vector<std::string>> SplitShellWords(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;  // a word has begun (it may still be empty: "")
  const size_t n = command.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = command[i];
    switch (c) {
      case ' ':
      case '\t':
      case '\n':
        // inWord decides, not the word's length: '' between blanks adds an empty word, a run of
        // blanks adds none.
        if (inWord) words.push_back(std::move(word));
        word.clear();
        inWord = false;
        break;
      case '\'': {
        const size_t end = command.find('\'', i + 1);
        if (end == std::string::npos) return std::nullopt;
        word.append(command, i + 1, end - i - 1);
        inWord = true;
        i = end;
        break;
      }
      case '"': {
        inWord = true;
        for (++i;; ++i) {
          if (i >= n) return std::nullopt;
          const char q = command[i];
          if (q == '"') break;
          if (q == '\\' && i + 1 < n) {
            const char next = command[i + 1];
            if (next == '\n') {
              ++i;
              continue;
            }
            if (next == '"' || next == '\\' || next == '$' || next == '`') {
              word += next;
              ++i;
              continue;
            }
          }
          word += q;
        }
        break;
      }
      case '\\':
        if (i + 1 >= n) return std::nullopt;
        ++i;
        // inWord stays as it was, so a joined line break alone begins no word.
        if (command[i] == '\n') break;  // joins the lines
        word += command[i];
        inWord = true;
        break;
      default:
        word += c;
        inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace kv
