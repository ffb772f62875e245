#pragma once
// Settings files with the semantics of Windows profile files: sections and
// keys compared without regard to case, values taken as they stand (no
// escaping, no quoting), booleans written 1/0. The file is read whole at
// construction and written whole, atomically (temporary file + rename), by
// UpdateFile and on destruction when it was changed. Lines, comments, key
// case and CRLF endings of an existing file are kept as they were.
#include <string>
#include <vector>

namespace kv {

class TIniFile {
 public:
  explicit TIniFile(std::string fileName);  // a missing file reads as empty
  ~TIniFile();                              // writes pending changes (errors swallowed)
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return fileName_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  long long ReadInteger(const std::string& section, const std::string& key, long long defaultValue) const;
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  // Reals are read with a decimal point or a comma.
  double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, long long value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Reals are written with a decimal point.
  void WriteFloat(const std::string& section, const std::string& key, double value);

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  void ReadSections(std::vector<std::string>& sections) const;
  // Key names of a section, in file order.
  void ReadSection(const std::string& section, std::vector<std::string>& keys) const;
  // "key=value" lines of a section, in file order.
  void ReadSectionValues(const std::string& section, std::vector<std::string>& lines) const;
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);

  // Writes the file now (temporary file + rename). Throws std::runtime_error
  // when it cannot be written.
  void UpdateFile();
  bool Modified() const { return modified_; }

 private:
  std::string fileName_;
  std::vector<std::string> lines_;  // the file as lines, without line ends
  bool crlf_ = true;
  bool modified_ = false;
  // helpers defined in the .cpp
  int FindSection(const std::string& section) const;
  int FindKey(int sectionLine, const std::string& key) const;
  int SectionEnd(int sectionLine) const;
};

}  // namespace kv
