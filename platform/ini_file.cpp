/*
 * Reads and changes ini files while keeping the comments, blanks and order of their lines. Parse
 * splits the bytes into sections of lines with an index over the names, and Serialize joins the
 * lines again. Reads first go through Refresh, which loads the file again when its stamp has
 * changed and repeats the pending changes on top. Writes alter the lines in memory and queue in
 * pending_ until UpdateFile, also run by the destructor, replaces the file. Names match without
 * regard to ASCII case, and the first of several equal names counts.
 */
#include "platform/ini_file.h"
#include "platform/ini_read_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/atomic_replace.h"

namespace kv {

namespace {

std::mutex handlerMutex;
// Made at its first use, so it is ready even for code that runs during static set-up. Callers hold
// handlerMutex.
TIniFile::TWriteErrorHandler& Handler() {
  static TIniFile::TWriteErrorHandler handler;
  return handler;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Changes ASCII letters only, whatever the locale: "Main" and "MAIN" are one name, but "Ä" and "ä"
// stay two.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A "]" would end the name early when the header is read back, and a line end would split the
// header.
bool ValidSection(const std::string& s) { return s.find_first_of("]\r\n") == std::string::npos; }

// Refuses what Parse would read back differently: a leading "[" can make a header, a leading ";" a
// comment, and "=" would end the key early. Callers trim the key first, so a blank one counts as
// empty.
bool ValidKey(const std::string& k) {
  return !k.empty() && k[0] != '[' && k[0] != ';' && k.find_first_of("=\r\n") == std::string::npos;
}

// A carriage return inside a line reads as the blank a value is written
// with in its place, so that a value read and written back reads the same.
std::string Value(const std::string& text, size_t start) {
  std::string value = text.substr(start);
  std::replace(value.begin(), value.end(), '\r', ' ');
  return Trim(value);
}

std::string SysError(int err) { return std::generic_category().message(err); }

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) { Load(); }

// An exception must not leave a destructor, so a failed write goes to the handler or to stderr. An
// owner that has to know of the failure calls UpdateFile itself beforehand.
TIniFile::~TIniFile() {
  try {
    UpdateFile();
  } catch (const std::exception& e) {
    TWriteErrorHandler handler;
    {
      // The handler is copied under the lock and called outside it, so it may set another handler
      // without a deadlock.
      std::lock_guard lock(handlerMutex);
      handler = Handler();
    }
    if (handler)
      handler(e.what());
    else
      std::fprintf(stderr, "%s\n", e.what());  // no iostreams: their set-up costs every start
  }
}

void TIniFile::SetWriteErrorHandler(TWriteErrorHandler handler) {
  std::lock_guard lock(handlerMutex);
  Handler() = std::move(handler);
}

// --- reading the file -------------------------------------------------------

TIniFile::TStamp TIniFile::StampOf(const std::string& fileName, bool* regular) {
  struct stat st {};
  TStamp stamp;
  if (::stat(fileName.c_str(), &st) == 0) {
    stamp.exists = true;
    stamp.device = st.st_dev;
    // A file replaced by a rename usually differs here even when its size and times are the same.
    stamp.inode = st.st_ino;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
    stamp.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // The change time also moves when a program sets the modification time back after writing.
    stamp.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    // Set only when the file exists, so the caller gives it a starting value.
    if (regular) *regular = S_ISREG(st.st_mode);
  }
  return stamp;
}

void TIniFile::Load() const {
  bool regular = false;
  // Taken before the reading: if another program writes in between, the old stamp no longer
  // matches and the next Refresh loads again. Taken afterwards, it could hide that write.
  stamp_ = StampOf(fileName_, &regular);
  diskBytes_.clear();
  unreadable_ = false;
  // A missing file reads as an empty one and is not marked unreadable, so a later write can make
  // it.
  if (stamp_.exists) {
    std::ifstream in(fileName_, std::ios::binary);
    if (in && regular) {
      // One read of the whole file (a character at a time took most of the
      // reading of a large file).
      std::ostringstream whole;
      whole << in.rdbuf();
      diskBytes_ = std::move(whole).str();
      if (in.bad()) {
        diskBytes_.clear();
        unreadable_ = true;
      }
    } else {
      // The file reads as empty, but the mark makes WriteAtomically refuse, or the few pending
      // values would replace contents that were not seen.
      unreadable_ = true;
    }
  }
  Parse(diskBytes_);
}

void TIniFile::Parse(const std::string& bytes) const {
  sections_.clear();
  bom_.clear();
  // Stays for a file without a line end; otherwise the first line end found decides what added
  // lines get.
  eol_ = "\r\n";
  size_t pos = 0;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    // Kept apart, as it would hide a "[" at the start of the first line; Serialize puts it back.
    bom_ = bytes.substr(0, 3);
    pos = 3;
  }
  // The lines before the first header go into this nameless section. It has no header, so it is
  // not indexed and cannot be erased by name, which keeps sections_.back() valid even for an empty
  // file.
  sections_.push_back(TSection{});
  sections_.back().header = false;
  irregularLineEnds_ = false;
  bool eolSeen = false;
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    TLine line;
    // The last line may lack a line end; its eol stays empty, so it is written back the same way.
    if (nl == std::string::npos) {
      line.text = bytes.substr(pos);
      pos = bytes.size();
    } else {
      line.text = bytes.substr(pos, nl - pos);
      line.eol = "\n";
      if (!line.text.empty() && line.text.back() == '\r') {
        line.text.pop_back();
        line.eol = "\r\n";
        // "\r\r\n": the extra carriage returns end the line too.
        while (!line.text.empty() && line.text.back() == '\r') {
          line.text.pop_back();
          irregularLineEnds_ = true;
        }
      }
      pos = nl + 1;
      if (!eolSeen) {
        eol_ = line.eol;
        eolSeen = true;
      }
    }
    size_t b = 0;
    while (b < line.text.size() && IsBlank(line.text[b])) ++b;
    // A header may be indented and have text after it: "  [ Main ] x" names the section "Main",
    // and the line keeps its full text.
    if (b < line.text.size() && line.text[b] == '[') {
      size_t close = line.text.find(']', b + 1);
      // Without a "]" the line is no header and falls through to the key test: "[a=b" becomes the
      // key "[a".
      if (close != std::string::npos) {
        TSection section;
        section.name = Trim(line.text.substr(b + 1, close - b - 1));
        section.lines.push_back(std::move(line));
        sections_.push_back(std::move(section));
        continue;
      }
    }
    if (b < line.text.size() && line.text[b] != ';') {
      // The first "=" divides, so "a=b=c" is the key "a" with the value "b=c".
      size_t eq = line.text.find('=', b);
      if (eq != std::string::npos) {
        line.key = Trim(line.text.substr(b, eq - b));
        // A line such as "=x" has no key and is kept as plain text.
        line.isKey = !line.key.empty();
        // Ends up behind the blanks, so that a new value keeps the spacing: in "Name = x" the "="
        // is at 5 and the value starts at 7.
        line.valueStart = eq + 1;
        while (line.valueStart < line.text.size() && IsBlank(line.text[line.valueStart])) ++line.valueStart;
      }
    }
    sections_.back().lines.push_back(std::move(line));
  }
  for (TSection& s : sections_) IndexKeys(s);
  IndexSections();
}

// emplace keeps the entry that is there, so the first of several sections with one name is read
// and changed; the later ones stay in the file as they are. The index holds positions and must be
// rebuilt when sections are erased.
void TIniFile::IndexSections() const {
  sectionIndex_.clear();
  for (size_t i = 0; i < sections_.size(); ++i)
    if (sections_[i].header) sectionIndex_.emplace(Lower(sections_[i].name), i);
}

// Here too the first of equal keys counts. The positions are those in section.lines, so removing
// lines calls for a new index.
void TIniFile::IndexKeys(TSection& section) {
  section.keys.clear();
  for (size_t i = 0; i < section.lines.size(); ++i)
    if (section.lines[i].isKey) section.keys.emplace(Lower(section.lines[i].key), i);
}

namespace {
// The files in a read batch of this thread, with the batches' depth.
thread_local std::unordered_map<const TIniFile*, int> readBatches;
}  // namespace

TIniReadBatch::TIniReadBatch(const TIniFile& ini) : ini_(ini) {
  // A read looks at the disk once before the batch holds the file.
  if (readBatches.count(&ini_) == 0) ini_.SectionExists("");
  // Counts the depth, so batches of one file may nest.
  ++readBatches[&ini_];
}

TIniReadBatch::~TIniReadBatch() {
  const auto it = readBatches.find(&ini_);
  // Only the outermost batch lets go: with two nested, the count goes 1, 2, 1, 0, and at 0 this
  // thread's reads look at the disk again.
  if (it != readBatches.end() && --it->second == 0) readBatches.erase(it);
}

void TIniFile::Refresh() const {
  // Inside a batch this thread does without the stat, so its reads all see one state of the file.
  // Other threads are not held by it.
  if (!readBatches.empty() && readBatches.count(this) != 0) return;
  if (StampOf(fileName_, nullptr) == stamp_) return;
  Load();
  // Repeated in the order they were made. If another program set key B while a write of key A
  // waits, both are kept; if both set A, the waiting value wins.
  for (const TChange& change : pending_) Apply(change);
}

// Does not look at the disk: callers run Refresh first, since a reload replaces the sections that
// the result points into.
const TIniFile::TSection* TIniFile::FindSection(const std::string& section) const {
  auto it = sectionIndex_.find(Lower(Trim(section)));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

// The line returned is valid only until the next Refresh or change, so readers take their value
// from it at once.
const TIniFile::TLine* TIniFile::FindKey(const std::string& section, const std::string& key) const {
  Refresh();
  const TSection* s = FindSection(section);
  if (!s) return nullptr;
  auto it = s->keys.find(Lower(Trim(key)));
  return it == s->keys.end() ? nullptr : &s->lines[it->second];
}

// --- reading values -----------------------------------------------------------

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const TLine* line = FindKey(section, key);
  // The default is for a missing key only; a key with nothing after its "=" gives an empty string.
  return line ? Value(line->text, line->valueStart) : defaultValue;
}

// The whole value must be a number in range, or the default is returned. It is read as a sign, a
// base and an unsigned magnitude: "-0x10" sets negative, goes on in base 16 and gives -16; "$1F"
// gives 31.
long long TIniFile::ReadInteger(const std::string& section, const std::string& key, long long defaultValue) const {
  const TLine* line = FindKey(section, key);
  if (!line) return defaultValue;
  std::string text = Value(line->text, line->valueStart);
  bool negative = false;
  size_t p = 0;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  int base = 10;
  if (text.compare(p, 2, "0x") == 0 || text.compare(p, 2, "0X") == 0) {
    base = 16;
    p += 2;
  } else if (p < text.size() && text[p] == '$') {
    base = 16;
    p += 1;
  }
  // A sign may stand only before the base prefix, and a digit must follow: "-", "0x" and "0x-5"
  // give the default.
  if (p >= text.size() || text[p] == '+' || text[p] == '-') return defaultValue;
  unsigned long long magnitude = 0;
  auto [end, ec] = std::from_chars(text.data() + p, text.data() + text.size(), magnitude, base);
  // Text left over, as in "12 px", or a magnitude beyond 64 bits gives the default.
  if (ec != std::errc() || end != text.data() + text.size()) return defaultValue;
  constexpr unsigned long long maxPositive = 9223372036854775807ULL;
  if (negative) {
    // The negative side reaches one further. 9223372036854775808 does not fit a positive long
    // long, so its negative is returned as the minimum instead of being negated.
    if (magnitude > maxPositive + 1) return defaultValue;
    return magnitude == maxPositive + 1 ? std::numeric_limits<long long>::min()
                                        : -static_cast<long long>(magnitude);
  }
  if (magnitude > maxPositive) return defaultValue;
  return static_cast<long long>(magnitude);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
  // Every number but 0 is true. Words such as "yes" are no integers and give the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double defaultValue) const {
  const TLine* line = FindKey(section, key);
  if (!line) return defaultValue;
  std::string text = Value(line->text, line->valueStart);
  // A comma is taken as the decimal sign: "1,5" gives 1.5 and "1,234" gives 1.234. With two commas
  // the number ends early and the default is returned.
  if (text.find(',') != std::string::npos) {
    if (text.find('.') != std::string::npos) return defaultValue;  // "1,234.5": ambiguous
    for (char& c : text)
      if (c == ',') c = '.';
  }
  // from_chars takes no leading "+", so it is stepped over; "+-5" is then refused below.
  size_t p = (!text.empty() && text[0] == '+') ? 1 : 0;
  if (p == text.size() || (p == 1 && text[p] == '-')) return defaultValue;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data() + p, text.data() + text.size(), value);
  // "inf" and "nan" read as numbers too; no setting is meant so.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return defaultValue;
  return value;
}

bool TIniFile::SectionExists(const std::string& section) const {
  Refresh();
  const TSection* s = FindSection(section);
  // A header without a single key under it does not count as a section here, though ReadSections
  // lists it.
  return s && !s->keys.empty();
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindKey(section, key) != nullptr;
}

void TIniFile::ReadSections(std::vector<std::string>& sections) const {
  Refresh();
  sections.clear();
  for (size_t i = 0; i < sections_.size(); ++i) {
    const TSection& s = sections_[i];
    // Only the section that the index leads to is listed, so equal names appear once, in file
    // order and in the spelling of the first.
    if (s.header && sectionIndex_.at(Lower(s.name)) == i) sections.push_back(s.name);
  }
}

void TIniFile::ReadSection(const std::string& section, std::vector<std::string>& keys) const {
  Refresh();
  keys.clear();
  const TSection* s = FindSection(section);
  if (!s) return;
  // Of equal keys only the one that reads find is listed.
  for (size_t i = 0; i < s->lines.size(); ++i)
    if (s->lines[i].isKey && s->keys.at(Lower(s->lines[i].key)) == i) keys.push_back(s->lines[i].key);
}

void TIniFile::ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const {
  Refresh();
  lines.clear();
  const TSection* s = FindSection(section);
  if (!s) return;
  for (size_t i = 0; i < s->lines.size(); ++i) {
    const TLine& line = s->lines[i];
    if (line.isKey && s->keys.at(Lower(line.key)) == i)
      lines.push_back(line.key + "=" + Value(line.text, line.valueStart));
  }
}

// --- changing -----------------------------------------------------------------

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  std::string s = Trim(section), k = Trim(key), v = value;
  if (!ValidSection(s)) throw std::invalid_argument("Cannot store the ini section name \"" + section + "\"");
  if (!ValidKey(k)) throw std::invalid_argument("Cannot store the ini key name \"" + key + "\"");
  // A line end in the value would start a new line in the file, which could read as another key or
  // a header.
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  Change({TChangeKind::Write, std::move(s), std::move(k), std::move(v)});
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, long long value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  char buffer[64];
  // Gives the shortest digits that read back as the same double, with a point in every locale.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  WriteString(section, key, std::string(buffer, ec == std::errc() ? end : buffer));
}

void TIniFile::EraseSection(const std::string& section) {
  Change({TChangeKind::Erase, Trim(section), {}, {}});
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  Change({TChangeKind::Delete, Trim(section), Trim(key), {}});
}

void TIniFile::Change(TChange change) {
  // The change has to meet the current contents, or Apply would judge by old lines whether it
  // alters anything.
  Refresh();
  // A change without effect is not queued, so writing a value that is already stored causes no
  // write of the file.
  if (Apply(change)) pending_.push_back(std::move(change));
}

// Alters the lines and indexes in memory and tells whether anything changed. Change runs it for a
// new change and Refresh again after a reload, so it must work on whatever the file now holds.
bool TIniFile::Apply(const TChange& change) const {
  auto found = sectionIndex_.find(Lower(change.section));
  switch (change.kind) {
    case TChangeKind::Write: {
      auto newLine = [&] {
        TLine line;
        line.text = change.key + "=" + change.value;
        line.eol = eol_;
        line.key = change.key;
        line.isKey = true;
        line.valueStart = change.key.size() + 1;
        while (line.valueStart < line.text.size() && IsBlank(line.text[line.valueStart])) ++line.valueStart;
        return line;
      };
      if (found == sectionIndex_.end()) {
        // A new section goes to the end of the file, after a blank line.
        TSection* last = &sections_.back();
        for (size_t i = sections_.size(); i-- > 0;)
          if (!sections_[i].lines.empty()) {
            last = &sections_[i];
            break;
          }
        // With "[A]" and "x=1" in the file and no final line end, writing y=2 to B ends the "x=1"
        // line, adds a blank line and then "[B]" and "y=2". An empty file gets no blank line, nor
        // does one that already ends with one.
        if (!last->lines.empty()) {
          TLine& tail = last->lines.back();
          if (tail.eol.empty()) tail.eol = eol_;
          if (!Trim(tail.text).empty()) sections_.back().lines.push_back(TLine{"", eol_, "", 0, false});
        }
        TSection section;
        section.name = change.section;
        section.lines.push_back(TLine{"[" + change.section + "]", eol_, "", 0, false});
        section.lines.push_back(newLine());
        IndexKeys(section);
        sections_.push_back(std::move(section));
        // The section was added at the end, so the positions in the index stay right.
        sectionIndex_.emplace(Lower(change.section), sections_.size() - 1);
        return true;
      }
      TSection& s = sections_[found->second];
      auto key = s.keys.find(Lower(change.key));
      if (key != s.keys.end()) {
        TLine& line = s.lines[key->second];
        // What reads back the same is left as stored, blanks and all.
        if (Value(line.text, line.valueStart) == Trim(change.value)) return false;
        // Keeps the key's spelling and the blanks around the "=": "Name = x" becomes "Name = new".
        line.text = line.text.substr(0, line.valueStart) + change.value;
        return true;
      }
      // A new key goes after the last key of its section.
      size_t at = s.lines.size() - 1;
      while (at > 0 && !s.lines[at].isKey) --at;
      // Without a key in the section this is the header, at position 0. A last line of the file
      // may have no line end, and the new key would run into it.
      if (s.lines[at].eol.empty()) s.lines[at].eol = eol_;
      // Comments and blank lines behind the last key stay behind the new one, so they still stand
      // before the next section.
      s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(at + 1), newLine());
      s.keys.emplace(Lower(change.key), at + 1);  // no key line lies after it
      return true;
    }
    case TChangeKind::Delete: {
      if (found == sectionIndex_.end()) return false;
      TSection& s = sections_[found->second];
      std::string lower = Lower(change.key);
      if (!s.keys.count(lower)) return false;
      // Every line with this key goes; if only the first went, the next would come to light as the
      // value.
      std::erase_if(s.lines, [&](const TLine& l) { return l.isKey && Lower(l.key) == lower; });
      // The lines behind the removed ones have moved up.
      IndexKeys(s);
      return true;
    }
    case TChangeKind::Erase: {
      if (found == sectionIndex_.end()) return false;
      std::string lower = Lower(change.section);
      // Matches each section of that name, for the same reason as with keys: a second one would
      // take the place of the first.
      auto erased = [&](const TSection& s) { return s.header && Lower(s.name) == lower; };
      // Asked before the erasing, when the last section is still there to look at.
      bool lastErased = erased(sections_.back());
      std::erase_if(sections_, erased);
      IndexSections();
      // Blank lines that separated an erased last section go with it.
      std::vector<TLine>& tail = sections_.back().lines;
      while (lastErased && !tail.empty() && Trim(tail.back().text).empty()) tail.pop_back();
      return true;
    }
  }
  return false;
}

// --- writing the file ---------------------------------------------------------

std::string TIniFile::Serialize() const {
  std::string out = bom_;
  for (const TSection& s : sections_)
    for (const TLine& line : s.lines) {
      out += line.text;
      out += line.eol;
    }
  return out;
}

void TIniFile::UpdateFile() {
  // Takes in what other programs wrote since the last look, so that the write below does not undo
  // it.
  Refresh();
  if (pending_.empty()) return;
  std::string bytes = Serialize();
  // Changes that cancel out, such as a value set and set back, leave equal bytes and the file is
  // not touched.
  if (bytes != diskBytes_) WriteAtomically(bytes);
  // Reached only when nothing threw: after a failed write the changes stay queued, and the next
  // call or the destructor tries again.
  pending_.clear();
}

void TIniFile::WriteAtomically(const std::string& bytes) const {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& why) { throw std::runtime_error("Cannot write " + fileName_ + ": " + why); };
  if (unreadable_) fail("the file could not be read");

  // Write through a symbolic link to the file it names.
  fs::path target = fileName_;
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    // Resolves the link even when the file it names does not exist yet. If that fails, the path
    // stays as given.
    fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  struct stat st {};
  bool exists = ::stat(target.c_str(), &st) == 0;
  // The mode bits count as well: a file marked read-only stays so even for root.
  if (exists && ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) fail("the file is read-only");

  try {
    ReplaceFile(target, bytes);
  } catch (const TFileError& e) {
    // Only the system's reason is taken over, as fail names the file itself.
    fail(SysError(e.Error()));
  }
  // Takes the stamp and bytes of the new file, so the next Refresh does not see our own write as a
  // change from outside.
  Load();
}

}  // namespace kv
