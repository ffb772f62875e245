#pragma once
// The text form in which collections of the older program versions 6 and 7
// come (written by their converter, or kept by the user): a first line with
// the number of items, then tagged lines "Q: ", "A: ", "B: " (image), "W: "
// (sound) and "I: " (learning data); and the files beside it: .fnt (two
// fonts), .crv (forgetting curve) and .DAT (first day of the process).
// Everything here reads text only; the collection is not touched.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The older versions' E-Factor (1.3 .. 3.3) and this system's A-Factor
// (1.2 .. 6.9) on one scale, each limited to its range.
double EFactorToAFactor(double e);
double AFactorToEFactor(double a);
// The first grade an item with that A-Factor is taken to have had.
uint8_t OlderFirstGrade(double a);

// A question or an answer of at most ten pieces: a long line is cut into
// pieces of at most 64 characters (after the last blank or hyphen at
// positions 33 to 64) that join again without a break.
class TOlderText {
 public:
  static constexpr size_t MaxPieces = 10;
  void AddLine(std::string_view line);
  // Continued pieces joined, every other piece ended by a line break;
  // trailing line breaks trimmed.
  std::string Text() const;
  size_t Pieces() const { return pieces_.size(); }
  void Clear() { pieces_.clear(); }

 private:
  struct TPiece {
    std::string Text;
    bool Continued = false;
  };
  void Add(std::string text, bool continued);
  std::vector<TPiece> pieces_;
};

// The learning data of an "I" line.
struct TOlderLearning {
  bool Present = false;  // "REP=" and "LAST=" were there
  int32_t Repetitions = 0, Lapses = 0, Interval = 0;
  uint16_t AFactor = 0, UFactor = 0;  // x 1000, rounded half to even
  // The last repetition as "d.m.y"; empty for "LAST=0" (never repeated).
  std::string LastDate;
};
TOlderLearning ParseOlderLearning(std::string_view line);

// An audio-visual reference of a "B" or "W" line.
enum class TOlderReferenceKind : uint8_t { None, Stored, Shared, File };
struct TOlderReference {
  TOlderReferenceKind Kind = TOlderReferenceKind::None;
  std::string Folder;  // Stored/Shared: the older version's media folder
  int32_t Number = 0;  // Stored/Shared: the file's number there
  std::string File;    // File: the name as the text gives it
};
// "A <folder> <n>" (one member per number) and "C <folder> <n>" (a member
// of its own) name a file of the older media store; "L <name>" and
// "S <name>" a file to import. Other codes give None.
TOlderReference ParseOlderReference(std::string_view reference);
// A file the text names, beside the text's folder; "" when the name is
// absolute or leads out of the folder (".."), so that a text cannot reach
// other files of the disk.
std::string ResolveBesideText(const std::string& textFolder, const std::string& name);

struct TOlderItem {
  TOlderText Question, Answer;
  std::string Image, Sound, Learning;
  bool Empty() const { return Question.Pieces() == 0 && Answer.Pieces() == 0; }
};

// Reads the items one at a time; an item runs from a Q line to the next Q
// line after an A line.
class TOlderItemReader {
 public:
  explicit TOlderItemReader(std::istream& in);
  // The count of the first line; -1 when it is no number (the line is
  // then read as a line of the text).
  int32_t Reported() const { return reported_; }
  // False at the end of the text (no question and no answer left).
  bool Next(TOlderItem& item);

 private:
  bool NextLine(std::string& line);
  std::istream& in_;
  int32_t reported_ = -1;
  std::string pushed_;
  bool hasPushed_ = false;
};

// The items of a text whose first line is no number: a Q line followed by
// an A line counts one. A byte 26 (end-of-file mark) in the file is made a
// blank on disk, so that the reading does not stop there.
int32_t ScanItemCount(const std::string& file);

struct TOlderFont {
  std::string Face;  // at most 50 characters
  int32_t Size = 10;
  int32_t Color = 0;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};
// The question font and the answer font, four lines each; a line that
// cannot be read keeps what was read so far. False when nothing was read.
bool ReadOlderFonts(std::istream& in, TOlderFont& question, TOlderFont& answer);
// Up to 41 whole numbers, one a line; reading stops at the first line that
// is no number.
std::vector<int32_t> ReadForgettingCurve(std::istream& in);
// The first day of the older process minus one when the first line holds a
// day number from 2900 to 10000; otherwise current.
int32_t ReadOlderFirstDay(std::istream& in, int32_t current);

}  // namespace kv
