#pragma once
// Named postpone settings of branches in postpone.ini, in the collection's
// folder. The file holds:
//   [Branches]            Def 1..n: "0000123 (title)" of each branch with
//                         saved settings, sorted, without repeats
//   [123 Settings]        Def 1..n: the names saved for branch 123, sorted;
//                         Branch: its title ("Global scope: " + title for 1)
//   [#123: Name]          the parameters of one named setting
// "Default" is the setting callers load for a branch and the one related
// branches contribute to a run; "Last used" is written before every run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scheduling/postpone_data.h"

namespace kv {

class TDatabase;
class TIniFile;

inline constexpr const char* DefaultSettingName = "Default";
inline constexpr const char* LastUsedSettingName = "Last used";

// A name as the user typed it, made fit for a section name: line breaks
// become blanks and "]" a ")", blanks at the ends go.
std::string CleanSettingName(const std::string& typed);
// The branch number that begins a line of the "Branches" list (with or
// without leading zeros); false when the first blank-delimited token is no
// number.
bool BranchOfListLine(const std::string& line, int64_t& branch, std::string& token);
// "#" + branch + ": " + name.
std::string SettingSection(int32_t branch, const std::string& name);

class TPostponeSettingsFile {
 public:
  explicit TPostponeSettingsFile(TDatabase& db);
  ~TPostponeSettingsFile();
  TPostponeSettingsFile(const TPostponeSettingsFile&) = delete;
  TPostponeSettingsFile& operator=(const TPostponeSettingsFile&) = delete;

  std::vector<std::string> Branches() const;
  std::vector<std::string> SettingNames(int32_t branch) const;

  // Resets data (ResetPostponeSettings), sets its Branch and reads the named
  // setting of the branch over it; a missing key keeps the reset value, but a
  // missing "Topic skip AF" gives 1.01. A value that does not fit its field
  // stops the reading (reported); the fields read before it keep their values.
  void Load(TPostponeData& data, int32_t branch, const std::string& name) const;

  // Saves data as the named setting of data.Branch, with the branch in the
  // "Branches" list and the name in the branch's list. False when the file
  // could not be written (reported).
  bool Save(const TPostponeData& data, const std::string& name);
  // Deletes the named setting; the branch leaves the "Branches" list with its
  // last setting. False when the file could not be written (reported).
  bool Delete(int32_t branch, const std::string& name);

 private:
  void RemoveBranchFromSettingsList(int32_t branch, std::vector<std::string>& list) const;
  std::string BranchTitle(int32_t branch) const;
  bool Write(const char* what);

  TDatabase& db_;
  std::unique_ptr<TIniFile> ini_;
};

// Load on the open collection (Database).
void LoadPostponeSettings(TPostponeData& data, int32_t branch, const std::string& name);

}  // namespace kv
