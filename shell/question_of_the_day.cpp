#include "shell/question_of_the_day.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "foundation/document_text.h"
#include "foundation/errors.h"
#include "foundation/file_ops.h"

namespace kv {

namespace {

// The line's text after its three-character mark, when it has the mark.
bool Marked(const std::string& line, char mark, std::string& text) {
  if (line.size() < 3 || std::toupper(static_cast<unsigned char>(line[0])) != mark || line[1] != ':' ||
      line[2] != ' ')
    return false;
  text = line.substr(3);
  return true;
}

}  // namespace

void TQuestionSet::Parse(const std::string& text) {
  Lines.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Lines.push_back(std::move(line));
    start = end + 1;
  }
}

std::string TQuestionSet::Text() const {
  std::string text;
  for (const std::string& line : Lines) text += line + "\r\n";
  return text;
}

TTip TQuestionSet::Take(bool remove) {
  TTip tip;
  size_t i = 0;
  // Down to the first question, then to the first answer after it.
  for (char mark : {'Q', 'A'}) {
    while (i < Lines.size()) {
      std::string text;
      const bool found = Marked(Lines[i], mark, text);
      if (remove) Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(i));
      else ++i;
      if (found) {
        (mark == 'Q' ? tip.Question : tip.Answer) = std::move(text);
        tip.Found = true;
        break;
      }
    }
  }
  return tip;
}

void TQuestionSet::MoveToEnd(const std::string& question, const std::string& answer) {
  Take(true);
  Lines.push_back("q: " + question);
  Lines.push_back("a: " + answer);
  Lines.push_back(" ");
}

TQuestionOfTheDay::TQuestionOfTheDay(std::string fileName, bool& showTips)
    : file_(std::move(fileName)), showTips_(showTips) {}

void TQuestionOfTheDay::Load() {
  if (FileExistsPlain(file_)) Set.Parse(ReadFileToString(file_));
  else showTips_ = false;
}

bool TQuestionOfTheDay::ShowNext() {
  shown_ = Set.Take(false);
  // A pair the person cannot follow now goes to the end, as "Next
  // question" moves it, once round the set at most.
  const auto offered = [this] { return !Offered || Offered(shown_); };
  for (size_t left = QuestionCount(); shown_.Found && !offered() && left > 0; --left) {
    Set.MoveToEnd(shown_.Question, shown_.Answer);
    shown_ = Set.Take(false);
  }
  if (shown_.Found && offered()) return true;
  // Pairs for other levels stay in the set.
  if (!shown_.Found) Set.Lines.clear();
  ShowInformation("No more questions");
  showTips_ = false;
  return false;
}

size_t TQuestionOfTheDay::QuestionCount() const {
  std::string text;
  return static_cast<size_t>(
      std::count_if(Set.Lines.begin(), Set.Lines.end(), [&](const std::string& line) { return Marked(line, 'Q', text); }));
}

bool TQuestionOfTheDay::Next(const std::string& question, const std::string& answer) {
  Set.MoveToEnd(question, answer);
  return ShowNext();
}

bool TQuestionOfTheDay::Delete() {
  Set.Take(true);
  return ShowNext();
}

TTip TQuestionOfTheDay::TakeFirst() { return Set.Take(true); }

void TQuestionOfTheDay::Store() {
  // A read-only file keeps its questions for the next start.
  if (FileExistsPlain(file_) && IsFileReadOnly(file_)) return;
  if (Set.Lines.empty()) DeleteFileQuiet(file_);
  else WriteStringToTextFile(file_, Set.Text());
}

}  // namespace kv
