/*
 * Looks up an interface text by number, checking the range before it chooses between the
 * translation held by ShellSeam and the built-in English table.
 */
#include "foundation/interface_texts.h"

#include <stdexcept>

#include "foundation/shell_services.h"

namespace kv {

const TInterfaceTexts& EnglishTexts() {
  // The position is the number: 0 is "&File", 10 "Search", 49 the last. An entry inserted in the
  // middle renumbers those after it; a missing one compiles and leaves an empty string at the end.
  static const TInterfaceTexts texts = {
      "&File", "&New", "&Open", "E&xit", "&Level", "Beginner", "Basic", "Middle", "Professional", "Contents",
      "Search", "&Back", "Next", "History", "Navigate", "Compose", "Edit", "Path", "Title", "Learn",
      "Add new", "Rev&iew", "Remember", "Forget", "Dismiss", "Show answer", "Cancel", "&Next repetition",
      "Bright", "Good", "Pass", "Fail", "Bad", "Null", "View", "Add", "Sibling", "Insert", "Delete",
      "Do you want to learn new material?", "Final drill?", "Nothing more to learn", "Stop", "Cancel &grade",
      "Error", "Invalid path", "Overwrite?", "Not enough disk space", "Language", "Insert CD-ROM labelled"};
  return texts;
}

std::string InterfaceText(int n) {
  if (n < 0 || n >= TranslatedTextCount) throw std::out_of_range("No interface text " + std::to_string(n));
  return ShellSeam->TranslationInUse() ? ShellSeam->TranslatedText(n) : EnglishTexts()[n];
}

}  // namespace kv
