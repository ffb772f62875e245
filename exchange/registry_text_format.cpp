// Writing and reading the record lines of registry text files.
#include "exchange/registry_text_format.h"

#include <sstream>
#include <vector>

#include "foundation/text_utils.h"

namespace kv {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kTenAsterisks = "**********";

const char* PartWord(TRecordPart part) {
  switch (part) {
    case TRecordPart::Text: return "Text";
    case TRecordPart::Translation: return "Transl";
    case TRecordPart::Transcription: return "Transcr";
  }
  return "Text";
}

// Any line with five asterisks in a row: the reader takes a line whose first
// word holds them for a header, wherever in the word they stand.
bool NeedsEscape(const std::string& line) {
  return line.rfind('\\', 0) == 0 || line.find("*****") != std::string::npos;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The number after "(Pos=" up to ")"; 0 when there is none.
int32_t PositionIn(const std::string& word) {
  const size_t at = word.find("(Pos=");
  if (at == std::string::npos) return 0;
  int64_t value = 0;
  for (size_t i = at + 5; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    value = value * 10 + (word[i] - '0');
    if (value > INT32_MAX) return 0;
  }
  return static_cast<int32_t>(value);
}

}  // namespace

void WriteRecordHeader(std::ostream& out, int32_t number, TRecordPart part, const std::string& where) {
  out << "***** #" << number << ' ' << PartWord(part) << " (" << where << ")" << kLineEnd;
}

void WriteRecordText(std::ostream& out, const std::string& text) {
  size_t from = 0;
  for (;;) {
    const size_t end = text.find('\n', from);
    std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    // CR LF ends a line; a CR of the text's own stays.
    if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    if (NeedsEscape(line)) out << '\\';
    out << line << kLineEnd;
    if (end == std::string::npos) break;
    from = end + 1;
  }
}

void WriteRecordEnd(std::ostream& out) { out << std::string(21, '*') << kLineEnd << kLineEnd; }

TRecordLine ClassifyRecordLine(std::string& line, TRecordHeader& header) {
  if (line.rfind('\\', 0) == 0) {
    line.erase(0, 1);
    return TRecordLine::Content;
  }
  const std::vector<std::string> words = Words(line);
  if (words.size() >= 3 && words[0].find("*****") != std::string::npos) {
    const std::string& kind = words[2];
    // "Transcr" before "Transl" and "Text": each word is tested whole.
    if (kind.find("Transcr") != std::string::npos)
      header.Part = TRecordPart::Transcription;
    else if (kind.find("Transl") != std::string::npos)
      header.Part = TRecordPart::Translation;
    else if (kind.find("Text") != std::string::npos)
      header.Part = TRecordPart::Text;
    else
      return line.find(kTenAsterisks) != std::string::npos ? TRecordLine::End : TRecordLine::Content;
    header.Position = words.size() >= 4 ? PositionIn(words[3]) : 0;
    return TRecordLine::Header;
  }
  if (line.find(kTenAsterisks) != std::string::npos) return TRecordLine::End;
  return TRecordLine::Content;
}

}  // namespace kv
