#pragma once
// Settings files with the semantics of Windows profile files: sections and
// keys compared without regard to (ASCII) case, spaces around keys and values
// trimmed, values otherwise taken as they stand (no escaping, no quoting;
// a carriage return inside a line reads as the blank it is written as),
// booleans written 1/0 and read as nonzero integers, lines starting with ';'
// are comments. The first section of a name holds its keys when a file
// repeats it.
//
// The file is read whole at construction and written whole, atomically
// (temporary file in the same folder + fsync + rename), by UpdateFile and on
// destruction when it was changed. Lines that were not changed keep their
// bytes (line ends, comments, key case, a UTF-8 byte-order mark); a rewritten
// key keeps its stored spelling; new keys go to the end of their section and
// new sections to the end of the file.
//
// Every operation first looks whether the file changed on disk (another
// TIniFile on the same file, another program); if so it reads it again and
// lays the changes made here since the last write over it, so two objects on
// one file do not undo each other's writes.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kv {

class TIniFile {
 public:
  explicit TIniFile(std::string fileName);  // a missing file reads as empty
  ~TIniFile();  // writes pending changes; a failure goes to the write-error handler
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return fileName_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // Decimal, or hexadecimal after "0x" or "$"; anything else gives the default.
  long long ReadInteger(const std::string& section, const std::string& key, long long defaultValue) const;
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  // Reals are read with a decimal point or a comma; "inf" and "nan" give
  // the default.
  double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const;

  // Line breaks in a value become spaces (they would start new lines of the
  // file). A key with '=' or a line break, or starting with '[' or ';', and a
  // section with ']' or a line break cannot be stored: std::invalid_argument.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, long long value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Reals are written with a decimal point, in the shortest text that reads back exactly.
  void WriteFloat(const std::string& section, const std::string& key, double value);

  // As with Windows profile files, a section exists when it holds a key.
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  // Section names as stored, in file order.
  void ReadSections(std::vector<std::string>& sections) const;
  // Key names of a section as stored, in file order.
  void ReadSection(const std::string& section, std::vector<std::string>& keys) const;
  // "key=value" lines of a section, in file order.
  void ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const;
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);

  // Writes the file now when it was changed (temporary file + rename).
  // Throws std::runtime_error ("Cannot write ...") when it cannot be written;
  // the changes stay pending then.
  void UpdateFile();
  // Lines of the file end in more than one carriage return before the line
  // feed (a file damaged by a converter): they were read as plain line ends,
  // and a write stores them so.
  bool IrregularLineEnds() const { return irregularLineEnds_; }
  bool Modified() const { return !pending_.empty(); }

  // Receives the message of a write that failed in the destructor, where it
  // cannot be thrown. The program routes it to its error path; by default it
  // goes to stderr.
  using TWriteErrorHandler = std::function<void(const std::string& message)>;
  static void SetWriteErrorHandler(TWriteErrorHandler handler);

 private:
  struct TLine {
    std::string text;         // without the line end
    std::string eol;          // "\r\n", "\n", or "" for a last line without one
    std::string key;          // trimmed key name of a key line, as stored
    size_t valueStart = 0;    // where the value begins in text (after '=' and spaces)
    bool isKey = false;
  };
  struct TSection {
    std::string name;         // as stored, trimmed
    bool header = true;       // false for the lines above the first section
    std::vector<TLine> lines; // lines[0] is the "[name]" line when header
    std::unordered_map<std::string, size_t> keys;  // lower-case key -> first key line
  };
  enum class TChangeKind { Write, Delete, Erase };
  struct TChange {
    TChangeKind kind;
    std::string section, key, value;
  };
  struct TStamp {
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t mtimeNs = 0, ctimeNs = 0;
    bool operator==(const TStamp&) const = default;
  };

  std::string fileName_;
  // The text as last read from or written to disk with the pending changes
  // laid over it; refreshed from const reads, hence mutable.
  mutable std::vector<TSection> sections_;
  mutable std::unordered_map<std::string, size_t> sectionIndex_;  // lower-case name -> first section
  mutable std::string bom_;
  mutable std::string eol_ = "\r\n";  // line end of new lines: the file's own, CRLF for a new file
  mutable std::string diskBytes_;     // the file as it is on disk
  mutable TStamp stamp_;
  mutable bool unreadable_ = false;   // exists but could not be read: never overwrite it
  mutable bool irregularLineEnds_ = false;
  std::vector<TChange> pending_;      // changes since the last write, in order

  static TStamp StampOf(const std::string& fileName, bool* regular);
  void Refresh() const;
  void Load() const;
  void Parse(const std::string& bytes) const;
  void IndexSections() const;
  static void IndexKeys(TSection& section);
  std::string Serialize() const;
  bool Apply(const TChange& change) const;
  void Change(TChange change);
  const TLine* FindKey(const std::string& section, const std::string& key) const;
  const TSection* FindSection(const std::string& section) const;
  void WriteAtomically(const std::string& bytes) const;
};

}  // namespace kv
