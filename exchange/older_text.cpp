// Reading the older versions' text form.
#include "exchange/older_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "foundation/progress_box.h"
#include "foundation/rounding.h"
#include "foundation/text_utils.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

// Turns a tagged text into items and parses the small values it carries. The TOlderItemReader
// constructor takes an optional count from the first line; Next then gathers question and answer
// lines as TOlderText pieces and keeps the image, sound and learning lines as raw strings.
// ParseOlderLearning and ParseOlderReference turn such strings into records, and ResolveBesideText
// makes a path from a file name. The constructor and Next share one pushed-back line, which
// NextLine hands out before it reads the stream again. The remaining functions read a font, curve
// or first-day stream, or count items directly in a file.
constexpr size_t kPieceLength = 64;
constexpr size_t kLastPieceLength = 65;
constexpr size_t kEarliestCut = 33;

// After trimming, the whole rest must be one number: "12x" gives false although 12 is already
// stored in value, so callers may use value only after true. A leading plus sign is refused too.
bool ParseWhole(std::string_view text, int64_t& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseReal(std::string_view text, double& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also accepts "inf" and "nan"; isfinite keeps them out of the factor arithmetic.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The value after key up to the next blank; "" when the key is missing.
std::string_view ValueAfter(std::string_view line, std::string_view key, bool& found) {
  const size_t at = line.find(key);
  found = at != std::string_view::npos;
  if (!found) return {};
  std::string_view rest = line.substr(at + key.size());
  // Without a further blank, find gives npos and substr takes everything to the end of the line.
  return rest.substr(0, rest.find(' '));
}

int32_t WholeOr0(std::string_view text) {
  int64_t v = 0;
  if (!ParseWhole(text, v)) return 0;
  // Limited before the narrowing: -3 becomes 0 and 3000000000 becomes INT32_MAX. A number too
  // large even for 64 bits fails to parse and gives 0.
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

double RealOr0(std::string_view text) {
  double v = 0;
  return ParseReal(text, v) ? v : 0;
}

bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  // getline cuts only at the line feed, so a CR LF file leaves the carriage return behind.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

// Maps a range 2 wide onto one 5.7 wide: 2.5 gives 1.2 / 2 * 5.7 + 1.2 = 4.62. An E-Factor of 0,
// as from a missing field, ends at the lower limit 1.2.
double EFactorToAFactor(double e) { return std::clamp((e - 1.3) / 2 * 5.7 + 1.2, 1.2, 6.9); }
double AFactorToEFactor(double a) { return std::clamp((a - 1.2) / 5.7 * 2 + 1.3, 1.3, 3.3); }

uint8_t OlderFirstGrade(double a) {
  const double e = AFactorToEFactor(a);
  if (e >= 2.5) return 5;
  if (e >= 2.0) return 4;
  if (e >= 1.6) return 3;
  return 2;
}

void TOlderText::Add(std::string text, bool continued) {
  // Pieces beyond the limit are dropped silently, so a long line may lose its tail.
  if (pieces_.size() >= MaxPieces) return;
  pieces_.push_back({std::move(text), continued});
}

void TOlderText::AddLine(std::string_view line) {
  // A rest of exactly 65 characters stays whole; cutting it at 64 would leave a piece of a single
  // character.
  while (line.size() > kLastPieceLength) {
    size_t cut = kPieceLength;
    // p counts characters, so the blank or hyphen at p - 1 stays at the end of the piece and
    // joining restores the line exactly. With 80 characters and the last blank at position 40, the
    // pieces are 40 and 40 long. Without a match the cut stays at 64.
    for (size_t p = kPieceLength; p >= kEarliestCut; --p)
      if (line[p - 1] == ' ' || line[p - 1] == '-') {
        cut = p;
        break;
      }
    Add(std::string(line.substr(0, cut)), true);
    line.remove_prefix(cut);
  }
  Add(std::string(line), false);
}

std::string TOlderText::Text() const {
  std::string text;
  for (const TPiece& p : pieces_) {
    text += p.Text;
    if (!p.Continued) text += "\r\n";
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

TOlderLearning ParseOlderLearning(std::string_view line) {
  TOlderLearning data;
  bool found = false;
  const std::string_view reps = ValueAfter(line, "REP=", found);
  if (!found) return data;
  bool any = false;
  data.Repetitions = WholeOr0(reps);
  data.Lapses = WholeOr0(ValueAfter(line, "LAP=", any));
  const double e = RealOr0(ValueAfter(line, "EF=", any));
  const double u = RealOr0(ValueAfter(line, "UF=", any));
  data.Interval = WholeOr0(ValueAfter(line, "INT=", any));
  // A missing or unreadable EF counts as 0 and so gives 1200; 2.5 gives 4620.
  data.AFactor = static_cast<uint16_t>(RoundHalfEven(EFactorToAFactor(e) * 1000));
  // The limit of 60 keeps the product at 60000 or less, within the 65535 of uint16_t.
  data.UFactor = static_cast<uint16_t>(RoundHalfEven(std::clamp(u, 0.0, 60.0) * 1000));
  const std::string_view last = ValueAfter(line, "LAST=", found);
  // Without the date the whole record stays that of a new item.
  if (!found) return TOlderLearning{};
  data.Present = true;
  if (last != "0") data.LastDate = std::string(last);
  return data;
}

TOlderReference ParseOlderReference(std::string_view reference) {
  TOlderReference r;
  // substr(2) below throws on a text shorter than two characters.
  if (reference.size() < 2) return r;
  const char code = UpCaseAscii(reference[0]);
  std::string_view rest = reference.substr(2);
  if (code == 'A' || code == 'C') {
    const size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return r;
    int64_t number = 0;
    // The folder ends at the first blank and all that follows must be the number, from 1 to
    // INT32_MAX; otherwise r is still untouched and its kind None.
    if (!ParseWhole(rest.substr(blank + 1), number) || number <= 0 || number > INT32_MAX) return r;
    r.Kind = code == 'A' ? TOlderReferenceKind::Shared : TOlderReferenceKind::Stored;
    r.Folder = std::string(rest.substr(0, blank));
    r.Number = static_cast<int32_t>(number);
  } else if (code == 'L' || code == 'S') {
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    if (rest.empty()) return r;
    r.Kind = TOlderReferenceKind::File;
    r.File = std::string(rest);
  }
  return r;
}

std::string ResolveBesideText(const std::string& textFolder, const std::string& name) {
  std::string relative = name;
  // Done before the path is built, because outside Windows a backslash is an ordinary character
  // and "..\x.wav" would count as one name.
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const fs::path path(relative);
  // The colon test catches "C:/x.wav" on systems where the path class knows no drive letters.
  if (relative.empty() || path.is_absolute() || path.has_root_name() || relative.front() == '/' ||
      (relative.size() > 1 && relative[1] == ':'))
    return {};
  // Any ".." part refuses the name, even one such as "a/../b" that would stay inside the folder.
  for (const fs::path& part : path)
    if (part == "..") return {};
  return (fs::path(textFolder) / path).lexically_normal().string();
}

TOlderItemReader::TOlderItemReader(std::istream& in) : in_(in) {
  std::string first;
  int64_t count = 0;
  if (!ReadLine(in_, first)) return;
  if (ParseWhole(first, count) && count >= 0 && count <= INT32_MAX) {
    reported_ = static_cast<int32_t>(count);
  } else {
    // A negative or too large count also lands here; the line goes back so that a text starting
    // directly with "Q:" loses nothing.
    pushed_ = std::move(first);
    hasPushed_ = true;
  }
}

bool TOlderItemReader::NextLine(std::string& line) {
  if (hasPushed_) {
    line = std::move(pushed_);
    hasPushed_ = false;
    return true;
  }
  return ReadLine(in_, line);
}

bool TOlderItemReader::Next(TOlderItem& item) {
  // Clears what the caller's item held from the call before, as the lines below only add to it.
  item = TOlderItem{};
  bool answered = false;
  std::string line;
  while (NextLine(line)) {
    if (line.size() < 2 || line[1] != ':') continue;
    const char tag = UpCaseAscii(line[0]);
    const std::string_view text = line.size() > 3 ? std::string_view(line).substr(3) : std::string_view();
    switch (tag) {
      case 'Q':
        // Q lines before the first answer extend the question. After an answer, a Q line belongs
        // to the next item and is pushed back for the next call.
        if (answered) {
          pushed_ = std::move(line);
          hasPushed_ = true;
          return true;
        }
        item.Question.AddLine(text);
        break;
      case 'A':
        answered = true;
        item.Answer.AddLine(text);
        break;
      case 'B': item.Image = std::string(text); break;
      case 'W': item.Sound = std::string(text); break;
      case 'I': item.Learning = std::string(text); break;
      default: break;
    }
  }
  // The last item has no Q line after it to end it, so it is returned here; a question without an
  // answer counts as well.
  return !item.Empty();
}

int32_t ScanItemCount(const std::string& file) {
  TProgressBox box;
  box.Start("Scanning the text file", 0);
  // Opened for writing too because of the blanking below; a file that cannot be opened so gives 0.
  std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
  if (!io) return 0;
  int32_t count = 0;
  bool inQuestion = false, lineStart = true;
  char c = 0;
  while (io.get(c)) {
    if (c == 26) {
      // The reading would stop at the end-of-file mark: a blank on disk.
      const auto at = io.tellg();
      // The byte just read lies one before the read position. The seek back to at is also needed
      // because a file stream must be repositioned between writing and reading.
      io.seekp(at - std::streamoff(1));
      io.put(' ');
      io.seekg(at);
      c = ' ';
    }
    if (c == '\n' || c == '\r') {
      lineStart = true;
      continue;
    }
    if (c == ' ' || c == '\t' || !lineStart) continue;
    lineStart = false;
    const char tag = UpCaseAscii(c);
    if (tag == 'Q') inQuestion = true;
    // Clearing inQuestion makes further answer lines count nothing: Q, A, Q, Q, A, A gives 2.
    if (tag == 'A' && inQuestion) {
      inQuestion = false;
      ++count;
      if (count % 10 == 0) box.AddMessage("Items found: " + std::to_string(count), false);
    }
  }
  box.Finish();
  return count;
}

bool ReadOlderFonts(std::istream& in, TOlderFont& question, TOlderFont& answer) {
  bool any = false;
  for (TOlderFont* font : {&question, &answer}) {
    std::string line;
    if (!ReadLine(in, line)) return any;
    font->Face = line.substr(0, 50);
    any = true;
    int64_t v = 0;
    if (!ReadLine(in, line) || !ParseWhole(line, v)) return any;
    font->Size = static_cast<int32_t>(std::clamp<int64_t>(v, 1, 1000));
    if (!ReadLine(in, line) || !ParseWhole(line, v)) return any;
    font->Color = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    if (!ReadLine(in, line)) return any;
    // Flags are only set here, so one that was already true in the caller's font stays true.
    for (char s : line) {
      switch (UpCaseAscii(s)) {
        case 'B': font->Bold = true; break;
        case 'I': font->Italic = true; break;
        case 'U': font->Underline = true; break;
        case 'S': font->StrikeOut = true; break;
        default: break;
      }
    }
  }
  return any;
}

std::vector<int32_t> ReadForgettingCurve(std::istream& in) {
  std::vector<int32_t> numbers;
  std::string line;
  int64_t v = 0;
  // The size is tested first, so no line after the 41st number is taken from the stream.
  while (numbers.size() < 41 && ReadLine(in, line) && ParseWhole(line, v))
    numbers.push_back(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
  return numbers;
}

int32_t ReadOlderFirstDay(std::istream& in, int32_t current) {
  std::string line;
  int64_t day = 0;
  // Both limits are included: 2900 gives 2899 and 10000 gives 9999, while 2899 or an empty stream
  // gives current.
  if (ReadLine(in, line) && ParseWhole(line, day) && day >= 2900 && day <= 10000) return static_cast<int32_t>(day) - 1;
  return current;
}

}  // namespace kv
