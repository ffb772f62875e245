#pragma once
// The question of the day: pairs of a question and its answer taken one at
// a time from the program's tips file (bin/tips.txt). The file is plain
// text; a line beginning with "Q: " (any case) holds a question, a line
// beginning with "A: " the answer to the question before it, and every
// other line is ignored. The set holds the file's lines while the dialog is
// open; a pair the user keeps, drops or turns into an item leaves the top,
// and the file is written back when the dialog closes (deleted once empty,
// never touched while read-only).
#include <functional>
#include <string>
#include <vector>

namespace kv {

struct TTip {
  bool Found = false;  // a question or an answer was found
  std::string Question, Answer;
};

class TQuestionSet {
 public:
  std::vector<std::string> Lines;

  // The lines of a text (LF or CR LF).
  void Parse(const std::string& text);
  // The lines joined by CR LF, each ending in one.
  std::string Text() const;
  // The first pair from the top: the first question line and the first
  // answer line after it (either may be missing). With remove, every line
  // passed on the way goes, and the pair's own lines with them.
  TTip Take(bool remove);
  // The first pair goes; question and answer (as the user may have edited
  // them) are appended as three lines: "q: ", "a: " and a single blank.
  void MoveToEnd(const std::string& question, const std::string& answer);
};

// The question dialog's engine over the tips file. showTips is the program
// setting "Show tips", which a finished set switches off.
class TQuestionOfTheDay {
 public:
  TQuestionOfTheDay(std::string fileName, bool& showTips);

  // Loads the file; a missing one leaves the set empty and "Show tips" off.
  void Load();
  // The next pair to show, without removing it; false (with "No more
  // questions", the set emptied and "Show tips" off) when there is none.
  // Pairs that Offered refuses (the routes they name are missing at the
  // person's level) go to the end unshown; when only such pairs are left
  // they stay, and it is false as well.
  bool ShowNext();
  const TTip& Shown() const { return shown_; }
  // "Next question": the shown texts go to the end; then ShowNext.
  bool Next(const std::string& question, const std::string& answer);
  // "Delete": the first pair goes; then ShowNext.
  bool Delete();
  // "Remember": the first pair goes and is returned, to be made an item.
  TTip TakeFirst();
  // Closing: the file rewritten with the set, or deleted when it is empty;
  // a read-only file stays as it is.
  void Store();

  TQuestionSet Set;
  // Whether a pair may be shown now; none: every pair.
  std::function<bool(const TTip&)> Offered;

 private:
  size_t QuestionCount() const;
  std::string file_;
  bool& showTips_;
  TTip shown_;
};

}  // namespace kv
