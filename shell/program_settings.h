#pragma once
// The settings that belong to this installation rather than to a collection:
// kelvandor.ini in the user's settings folder. TProgramSettings holds every
// value the main window reads at start-up and writes at the end; the file's
// other keys are written directly by their owners when they change (hints,
// the options page, the alarm time, window placements).
//
// While the file is read-only (decided once, when the program starts) the
// final write, the recent-collections list and the clearing of the
// termination record do nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <functional>
#include <string>

#include "foundation/codecs.h"
#include "foundation/font_record.h"

namespace kv {

class TIniFile;

inline constexpr const char* ProgramIniName = "kelvandor.ini";
// The settings file of older versions, carried over once.
inline constexpr const char* OldProgramIniName = "kv8.ini";
inline constexpr const char* DefaultRtfFilter = "TWBASHrd";

struct TProgramSettings {
  // Application
  TFont MainFont;  // the interface font; 9 points by default
  // Language
  std::string InterfaceLanguage = "None";
  // Reading: the RTF filter's 8-letter selection
  std::string RtfFilter = DefaultRtfFilter;
  // Windows
  bool Hints = true;
  int ChoiceX = 0, ChoiceY = 0;
  // System
  bool DebugMode = false;
  bool ShowTips = true;
  bool LibraryProcedures = false;  // library procedures of program members may run
  // Help
  int HelpMode = 2;
  // Statistics
  std::string ReportPath;
  // Learning
  int MidnightShift = 0;  // 0..16 hours
  // Days between the learning date of the Time toolbar and the system's
  // date: the date picked stays picked across runs.
  int LearningDateOffset = 0;
  // Kelvandor
  int Level = 0;          // TUserLevel
  bool TrimShortcuts = false;
  bool RemoveFormatting = true;
  // E-Mail
  std::string Addressee;
  std::string FAQFile;    // written from the open collection; never read
  // Contents
  int DragDrop = 0;
  int NewElementType = 0;
  // Alarm
  TDateTime AlarmTime = 0;  // read here; written only when set or cleared
  std::string AlarmFile;
};

// The defaults that depend on the screen (ChoiceX and ChoiceY at a fifth of
// its width and height) and on the main window's font.
TProgramSettings DefaultProgramSettings(int screenWidth, int screenHeight, const TFont& mainFont);

// Reads the keys, in the order of the file's sections; missing keys and
// values out of range give the defaults in `s`.
void ReadProgramSettings(const TIniFile& ini, TProgramSettings& s);
// Writes what ReadProgramSettings reads, except the values written by their
// owners (Hints, the alarm time). Throws on failure.
void WriteProgramSettings(TIniFile& ini, const TProgramSettings& s);

// The globals of the foundation and the collection that these settings feed
// (DebugMode, RtfFilterOptions, ChoiceX/Y, RemoveFormatting, MidnightShift,
// UserLevel), set from s and read back into it.
void ApplyProgramSettings(const TProgramSettings& s);
void CollectProgramSettings(TProgramSettings& s);

// True when the file exists and cannot be written. Otherwise the probe key
// "Read-Only" of section "Test" is written as 0 (a failure is ignored).
bool IsProgramIniReadOnly(TIniFile& ini);

// The program's settings file with its read-only flag and its values.
class TProgramIni {
 public:
  // Opens <folder>/kelvandor.ini, first carrying over an older kv8.ini of the
  // folder when the new file does not exist, and reads the settings.
  TProgramIni(const std::string& folder, const TProgramSettings& defaults);
  ~TProgramIni();
  TProgramIni(const TProgramIni&) = delete;
  TProgramIni& operator=(const TProgramIni&) = delete;

  TIniFile& Ini() { return *ini_; }
  bool ReadOnly() const { return readOnly_; }
  TProgramSettings Settings;

  // Writes Settings unless the file is read-only; "Cannot write to
  // kelvandor.ini" on failure. True when written.
  bool Write();

 private:
  // The older file read into Settings and written as the new one; the old
  // file is deleted. "Cannot read from kv8.ini" on failure.
  void MigrateOldProgramIni(const std::string& oldPath, const std::string& newPath);

  std::unique_ptr<TIniFile> ini_;
  bool readOnly_ = false;
};

// ---- recent collections (section Systems, System1..System11) -------------------

inline constexpr int PickListSize = 11;
using TPickList = std::array<std::string, PickListSize>;

TPickList ReadPickList(const TIniFile& ini);
// System1, or empty.
std::string GetLastCollectionName(const TIniFile& ini);
// Puts the path (its extension removed) first; an equal older entry (compared
// without regard to case) goes, the rest moves down, the eleventh drops off.
// Nothing when readOnly.
void AddToPickList(TIniFile& ini, bool readOnly, const std::string& path);
// Drops System1; every later non-empty entry n moves to n-1, so gaps keep
// their places. Nothing when readOnly.
void RemoveFirstFromPickList(TIniFile& ini, bool readOnly);
// Drops every entry the test holds for; the others move up in their order.
// Nothing when readOnly.
void RemoveFromPickList(TIniFile& ini, bool readOnly, const std::function<bool(const std::string&)>& drop);

// How the File menu shows entry n (1..11).
struct TPickListItem {
  std::string Caption;  // " &n name \t folder" ("1&0 ..." for 10 and 11)
  std::string Hint;     // "Open collection <path>.kno"
  bool Visible = false; // hidden when empty and at the Beginner level
};
TPickListItem PickListItem(int position, const std::string& entry, bool beginner);

}  // namespace kv
